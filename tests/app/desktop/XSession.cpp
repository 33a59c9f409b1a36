/*
 * Starts a private Xvfb server and, unless told not to, an openbox window manager on it, and keeps
 * one xcb connection through which every query goes. Windows are found by title by walking the
 * window tree down from the root. Places are read from a window's topmost ancestor below the root,
 * so once openbox has reparented a window, its frame's geometry is what is reported. Keys, text
 * and clicks go through short-lived xdotool processes on the same display, each waited for up to
 * 20 seconds. The constructor sets connection_ and root_, which every query needs, and the
 * destructor drops the connection before releasing the window manager and then the server.
 */
#include "XSession.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <vector>

namespace desktop_test {
namespace {

// Bounds both how long Xvfb may take to name its display and how long openbox may take to become
// ready.
constexpr auto kStartTime = std::chrono::seconds(30);

// xcb replies are malloc'd, so they are released with free; a failed request leaves a null
// pointer, which each caller tests.
template <class T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

template <class T>
Reply<T> Owned(T* reply) {
  return Reply<T>(reply, &std::free);
}

// The display number Xvfb writes to the descriptor once it accepts clients.
std::string ReadDisplayNumber(int fd) {
  std::string number;
  const auto until = std::chrono::steady_clock::now() + kStartTime;
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
    // The deadline is checked before every poll, so a timed-out poll ends here with an exception.
    if (left.count() <= 0) throw std::runtime_error("Xvfb did not start");
    pollfd ready{fd, POLLIN, 0};
    const int n = poll(&ready, 1, static_cast<int>(left.count()));
    if (n < 0 && errno == EINTR) continue;
    // A poll that timed out loops back to the deadline check above.
    if (n <= 0) continue;
    char c;
    const ssize_t got = read(fd, &c, 1);
    // End of file means every writer closed the pipe; the parent closed its copy before calling
    // this, so only Xvfb's exit gives it.
    if (got <= 0) throw std::runtime_error("Xvfb ended before it started");
    if (c == '\n') return number;
    number += c;
  }
}

}  // namespace

// Example: a place of 10,20 sized 300 by 400 with frame extents reads "10,20 300x400 framed".
std::string Describe(const std::optional<Place>& place) {
  if (!place) return "no window";
  return std::to_string(place->x) + "," + std::to_string(place->y) + " " + std::to_string(place->width) + "x" +
         std::to_string(place->height) + (place->framed ? " framed" : " unframed");
}

// Xvfb picks a free display itself and writes its number to the descriptor named after -displayfd;
// a 1600 by 1000 screen is passed as "1600x1000x24".
void XSession::StartServer() {
  int pipe[2];
  if (pipe2(pipe, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
  const std::string screen = std::to_string(screen_.width) + "x" + std::to_string(screen_.height) + "x24";
  server_ = std::make_unique<ChildProcess>(
      std::vector<std::string>{"Xvfb", "-displayfd", std::to_string(pipe[1]), "-screen", "0", screen,
                               "-nolisten", "tcp"},
      ChildProcess::Options{folder_, {}, pipe[1]});
  // Without closing the parent's write end, the read could never see end of file when Xvfb dies.
  close(pipe[1]);
  try {
    display_ = ":" + ReadDisplayNumber(pipe[0]);
  } catch (...) {
    close(pipe[0]);
    server_.reset();
    throw;
  }
  close(pipe[0]);
  connection_ = xcb_connect(display_.c_str(), nullptr);
  // xcb_connect returns a connection object even on failure, and that object still has to be
  // disconnected.
  if (xcb_connection_has_error(connection_)) {
    xcb_disconnect(connection_);
    connection_ = nullptr;
    server_.reset();
    throw std::runtime_error("cannot connect to " + display_);
  }
}

// Only Xvfb's presence is checked; openbox and xdotool are assumed.
bool XSession::Available() { return access("/usr/bin/Xvfb", X_OK) == 0; }

XSession::XSession(const std::string& folder, Manager manager, ScreenSize screen) : folder_(folder), screen_(screen) {
  // Two servers starting at once may both try the same free display; the loser ends, at once or
  // just after naming it, and a second try finds the next one.
  for (int attempt = 1;; ++attempt) {
    try {
      StartServer();
      break;
    } catch (const std::runtime_error&) {
      if (attempt == 5) throw;
    }
  }

  // Every title search and stacking query starts from the first screen's root.
  root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
  if (manager == Manager::None) return;

  // The window manager's own settings stay in the test's folder.
  windowManager_ = std::make_unique<ChildProcess>(
      std::vector<std::string>{"openbox", "--sm-disable"},
      ChildProcess::Options{folder, {{"DISPLAY", display_}, {"HOME", folder}, {"XDG_CONFIG_HOME", folder + "/config"}}});
  // openbox sets this root property once it runs; an empty value means it has not yet.
  const xcb_atom_t check = Atom("_NET_SUPPORTING_WM_CHECK");
  const bool managed = WaitUntil(
      [&] {
        auto reply = Owned(xcb_get_property_reply(
            connection_, xcb_get_property(connection_, 0, root_, check, XCB_ATOM_WINDOW, 0, 1), nullptr));
        return reply && xcb_get_property_value_length(reply.get()) > 0;
      },
      kStartTime);
  if (!managed) throw std::runtime_error("openbox did not start");
  // openbox names itself before it handles map requests: one that comes too early leaves its
  // window unmapped for good. A window of the session's own, managed and gone again, shows
  // that openbox is ready.
  if (!ManagesNewWindows()) throw std::runtime_error("openbox does not manage windows");
}

// Creates a 1 by 1 probe window, maps it until it shows up in _NET_CLIENT_LIST, then destroys it.
bool XSession::ManagesNewWindows() {
  const xcb_window_t probe = xcb_generate_id(connection_);
  const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
  xcb_create_window(connection_, XCB_COPY_FROM_PARENT, probe, root_, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                    screen->root_visual, 0, nullptr);
  const xcb_atom_t clients = Atom("_NET_CLIENT_LIST");
  const auto listed = [&] {
    auto reply = Owned(xcb_get_property_reply(
        connection_, xcb_get_property(connection_, 0, root_, clients, XCB_ATOM_WINDOW, 0, 1024), nullptr));
    if (!reply) return false;
    const auto* windows = static_cast<const xcb_window_t*>(xcb_get_property_value(reply.get()));
    // The value length is in bytes and each window id is 4 bytes, so 8 bytes give 2 windows.
    const int count = xcb_get_property_value_length(reply.get()) / 4;
    return std::find(windows, windows + count, probe) != windows + count;
  };
  // A request that came too early is lost, not kept: the window is mapped again until it is.
  const bool managed = WaitUntil(
      [&] {
        // Each outer round maps again and waits up to 250 ms for the probe to be listed.
        xcb_map_window(connection_, probe);
        xcb_flush(connection_);
        return WaitUntil(listed, std::chrono::milliseconds(250));
      },
      kStartTime);
  xcb_destroy_window(connection_, probe);
  xcb_flush(connection_);
  // True only if the probe was listed and has also left the list, so no tests will find it later.
  return managed && WaitUntil([&] { return !listed(); }, kStartTime);
}

XSession::~XSession() {
  if (connection_ != nullptr) xcb_disconnect(connection_);
  windowManager_.reset();
  server_.reset();
}

// With only_if_exists set to 0 the atom is created if it is new; a failed reply gives
// XCB_ATOM_NONE.
xcb_atom_t XSession::Atom(const char* name) {
  auto reply = Owned(xcb_intern_atom_reply(
      connection_, xcb_intern_atom(connection_, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr));
  return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

// Prefers _NET_WM_NAME, falls back to WM_NAME, and returns the first non-empty value's raw bytes,
// or an empty string.
std::string XSession::Title(xcb_window_t window) {
  for (const xcb_atom_t property : {Atom("_NET_WM_NAME"), xcb_atom_t{XCB_ATOM_WM_NAME}}) {
    auto reply = Owned(xcb_get_property_reply(
        connection_, xcb_get_property(connection_, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 1024), nullptr));
    if (reply && xcb_get_property_value_length(reply.get()) > 0)
      return std::string(static_cast<const char*>(xcb_get_property_value(reply.get())),
                         static_cast<std::size_t>(xcb_get_property_value_length(reply.get())));
  }
  return {};
}

bool XSession::Viewable(xcb_window_t window) {
  auto reply = Owned(
      xcb_get_window_attributes_reply(connection_, xcb_get_window_attributes(connection_, window), nullptr));
  return reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
}

// Searches depth-first, visiting children bottom-to-top, and descends even into windows that are
// not viewable. When two windows share a title, the one found first is returned.
std::optional<xcb_window_t> XSession::FindWindow(xcb_window_t under, const std::string& title) {
  auto tree = Owned(xcb_query_tree_reply(connection_, xcb_query_tree(connection_, under), nullptr));
  if (!tree) return std::nullopt;
  const xcb_window_t* children = xcb_query_tree_children(tree.get());
  for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
    if (Viewable(children[i]) && Title(children[i]) == title) return children[i];
    if (const auto found = FindWindow(children[i], title)) return found;
  }
  return std::nullopt;
}

// Coordinates are relative to the root, since the measured window's parent is the root.
std::optional<Place> XSession::PlaceOf(const std::string& title) {
  const auto window = FindWindow(root_, title);
  if (!window) return std::nullopt;
  // The frame is the window's ancestor just below the root (the window itself when unframed).
  xcb_window_t top = *window;
  for (;;) {
    auto tree = Owned(xcb_query_tree_reply(connection_, xcb_query_tree(connection_, top), nullptr));
    if (!tree) return std::nullopt;
    if (tree->parent == root_) break;
    top = tree->parent;
  }
  auto geometry = Owned(xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, top), nullptr));
  if (!geometry) return std::nullopt;
  auto extents = Owned(xcb_get_property_reply(
      connection_,
      xcb_get_property(connection_, 0, *window, Atom("_NET_FRAME_EXTENTS"), XCB_ATOM_CARDINAL, 0, 4), nullptr));
  Place place;
  place.x = geometry->x;
  place.y = geometry->y;
  // The border counts on both sides: a 300-wide window with a 1-pixel border gives 302.
  place.width = geometry->width + 2 * geometry->border_width;
  place.height = geometry->height + 2 * geometry->border_width;
  // Framed means _NET_FRAME_EXTENTS holds its four 4-byte cardinals, 16 bytes.
  place.framed = extents && xcb_get_property_value_length(extents.get()) == 16;
  return place;
}

bool XSession::TypeKeys(const std::string& title, const std::string& keys) {
  const auto window = FindWindow(root_, title);
  if (!window) return false;
  // Activation and the keys go in one xdotool command; empty keys only activate the window.
  return RunXdotool({"xdotool", "windowactivate", "--sync", std::to_string(*window)}, keys);
}

// x and y are relative to the window's own origin.
bool XSession::Click(const std::string& title, int x, int y) {
  const auto window = FindWindow(root_, title);
  if (!window) return false;
  ChildProcess xdotool({"xdotool", "mousemove", "--sync", "--window", std::to_string(*window), std::to_string(x),
                        std::to_string(y), "click", "1"},
                       ChildProcess::Options{folder_, {{"DISPLAY", display_}}});
  const auto status = xdotool.WaitForExit(std::chrono::seconds(20));
  return status && *status == 0;
}

// Lists the root's viewable children from the lowest to the highest; windows with no title
// anywhere in their subtree are left out.
std::vector<std::string> XSession::StackedTitles() {
  std::vector<std::string> titles;
  auto tree = Owned(xcb_query_tree_reply(connection_, xcb_query_tree(connection_, root_), nullptr));
  if (!tree) return titles;
  const xcb_window_t* children = xcb_query_tree_children(tree.get());
  for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
    if (!Viewable(children[i])) continue;
    // A frame holds its window a level or two down; an unframed window is its own.
    std::string title = Title(children[i]);
    if (title.empty()) title = NamedWithin(children[i]);
    if (!title.empty()) titles.push_back(title);
  }
  return titles;
}

// Returns the first non-empty title found depth-first below the window, or an empty string.
std::string XSession::NamedWithin(xcb_window_t window) {
  auto tree = Owned(xcb_query_tree_reply(connection_, xcb_query_tree(connection_, window), nullptr));
  if (!tree) return {};
  const xcb_window_t* children = xcb_query_tree_children(tree.get());
  for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
    if (std::string title = Title(children[i]); !title.empty()) return title;
    if (std::string title = NamedWithin(children[i]); !title.empty()) return title;
  }
  return {};
}

bool XSession::GiveKeyboard(const std::string& title) {
  const auto window = FindWindow(root_, title);
  if (!window) return false;
  // Focus is set directly, which is needed when no window manager runs to activate windows.
  return RunXdotool({"xdotool", "windowfocus", "--sync", std::to_string(*window)}, "");
}

bool XSession::HasKeyboard(const std::string& title) {
  const auto window = FindWindow(root_, title);
  auto focus = Owned(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
  // Only focus on the window itself counts, not focus on one of its children.
  return window && focus && focus->focus == *window;
}

bool XSession::IsActive(const std::string& title) {
  const auto window = FindWindow(root_, title);
  auto reply = Owned(xcb_get_property_reply(
      connection_, xcb_get_property(connection_, 0, root_, Atom("_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW, 0, 1),
      nullptr));
  // Without a window manager the property is missing, so this is always false.
  return window && reply && xcb_get_property_value_length(reply.get()) == 4 &&
         *static_cast<const xcb_window_t*>(xcb_get_property_value(reply.get())) == *window;
}

// Sends the keys to whatever window has the keyboard.
bool XSession::TypeKeys(const std::string& keys) { return RunXdotool({"xdotool"}, keys); }

bool XSession::TypeText(const std::string& text) {
  // The "--" keeps text that begins with a dash from being read as an option.
  ChildProcess xdotool({"xdotool", "type", "--clearmodifiers", "--", text},
                       ChildProcess::Options{folder_, {{"DISPLAY", display_}}});
  const auto status = xdotool.WaitForExit(std::chrono::seconds(20));
  return status && *status == 0;
}

// Splits the keys on whitespace, so "shift+Tab space Escape" becomes three key arguments after
// "key --clearmodifiers"; blank keys add nothing.
bool XSession::RunXdotool(std::vector<std::string> command, const std::string& keys) {
  std::istringstream words(keys);
  std::vector<std::string> typed{std::istream_iterator<std::string>(words), std::istream_iterator<std::string>()};
  if (!typed.empty()) {
    command.insert(command.end(), {"key", "--clearmodifiers"});
    command.insert(command.end(), typed.begin(), typed.end());
  }
  ChildProcess xdotool(command, ChildProcess::Options{folder_, {{"DISPLAY", display_}}});
  const auto status = xdotool.WaitForExit(std::chrono::seconds(20));
  return status && *status == 0;
}

// Polls every 50 ms and checks once more at the deadline, so a condition that came true during the
// last sleep still counts.
bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds within) {
  const auto until = std::chrono::steady_clock::now() + within;
  while (!condition()) {
    if (std::chrono::steady_clock::now() >= until) return condition();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return true;
}

}  // namespace desktop_test
