// A preload library for fault tests of whole programs: the program's writes to one file fail with
// a real errno, or the program is killed or stopped right after one of them, at the write the test
// chooses, so that every write point can be met on every run.
//
//   WRITEFAULT_FILE  text that the written file's path holds (through /proc/self/fd)
//   WRITEFAULT_AT    the write, counted from 1, that the fault meets
//   WRITEFAULT_DO    kill | stop   the program dies (SIGKILL) or stops (SIGSTOP) after that write
//                    eio | enospc  that write and every later one to the file fail, writing nothing
//                    eio1 | enospc1  only that write fails
//   WRITEFAULT_LOG   a file that gets one line for every write to the chosen file ("<offset> <count>")
//
// Without WRITEFAULT_FILE the library does nothing. Programs built with AddressSanitizer need
// ASAN_OPTIONS=verify_asan_link_order=0 to start with it.

#include <dlfcn.h>
#include <signal.h>
#include <sys/types.h>
#include <sys/uio.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace {

enum class Action { kNone, kKill, kStop, kFail, kFailOnce };

struct Fault {
  const char* fileText = nullptr;
  unsigned long at = 0;
  Action action = Action::kNone;
  int error = 0;
  const char* log = nullptr;
};

const Fault& Armed() {
  static const Fault fault = [] {
    Fault f;
    f.fileText = std::getenv("WRITEFAULT_FILE");
    if (f.fileText == nullptr || *f.fileText == '\0') return Fault{};
    if (const char* at = std::getenv("WRITEFAULT_AT")) f.at = std::strtoul(at, nullptr, 10);
    f.log = std::getenv("WRITEFAULT_LOG");
    const char* what = std::getenv("WRITEFAULT_DO");
    const std::string_view action = what ? what : "";
    if (action == "kill") f.action = Action::kKill;
    if (action == "stop") f.action = Action::kStop;
    if (action == "eio" || action == "eio1") f.error = EIO;
    if (action == "enospc" || action == "enospc1") f.error = ENOSPC;
    if (f.error != 0) f.action = action.back() == '1' ? Action::kFailOnce : Action::kFail;
    return f;
  }();
  return fault;
}

std::atomic<unsigned long> writes{0};

bool WritesChosenFile(int fd) {
  char path[PATH_MAX];
  char link[64];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  const ssize_t length = readlink(link, path, sizeof path - 1);
  if (length < 0) return false;
  path[length] = '\0';
  return std::strstr(path, Armed().fileText) != nullptr;
}

void Log(off_t offset, size_t count) {
  FILE* log = std::fopen(Armed().log, "a");
  if (log == nullptr) return;
  std::fprintf(log, "%lld %zu\n", static_cast<long long>(offset), count);
  std::fclose(log);
}

// The number of this write to the chosen file, or 0 for a write to another file.
unsigned long Count(int fd, off_t offset, size_t count) {
  if (Armed().fileText == nullptr || !WritesChosenFile(fd)) return 0;
  if (Armed().log != nullptr) Log(offset, count);
  return ++writes;
}

// True when the write numbered n must fail instead of being made.
bool Fails(unsigned long n) {
  const Fault& f = Armed();
  if (n == 0 || f.at == 0) return false;
  if (f.action == Action::kFail) return n >= f.at;
  return f.action == Action::kFailOnce && n == f.at;
}

void AfterWrite(unsigned long n, ssize_t written) {
  const Fault& f = Armed();
  if (n == 0 || n != f.at || written < 0) return;
  if (f.action == Action::kKill) raise(SIGKILL);
  if (f.action == Action::kStop) raise(SIGSTOP);
}

template <typename Function>
Function Next(const char* name) {
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" {

ssize_t pwrite(int fd, const void* buffer, size_t count, off_t offset) {
  static const auto next = Next<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite");
  const unsigned long n = Count(fd, offset, count);
  if (Fails(n)) return errno = Armed().error, -1;
  const ssize_t written = next(fd, buffer, count, offset);
  AfterWrite(n, written);
  return written;
}

ssize_t pwrite64(int fd, const void* buffer, size_t count, off_t offset) { return pwrite(fd, buffer, count, offset); }

ssize_t write(int fd, const void* buffer, size_t count) {
  static const auto next = Next<ssize_t (*)(int, const void*, size_t)>("write");
  const unsigned long n = Count(fd, lseek(fd, 0, SEEK_CUR), count);
  if (Fails(n)) return errno = Armed().error, -1;
  const ssize_t written = next(fd, buffer, count);
  AfterWrite(n, written);
  return written;
}

ssize_t pwritev(int fd, const struct iovec* vector, int parts, off_t offset) {
  static const auto next = Next<ssize_t (*)(int, const struct iovec*, int, off_t)>("pwritev");
  size_t count = 0;
  for (int i = 0; i < parts; ++i) count += vector[i].iov_len;
  const unsigned long n = Count(fd, offset, count);
  if (Fails(n)) return errno = Armed().error, -1;
  const ssize_t written = next(fd, vector, parts, offset);
  AfterWrite(n, written);
  return written;
}

ssize_t pwritev64(int fd, const struct iovec* vector, int parts, off_t offset) {
  return pwritev(fd, vector, parts, offset);
}

}  // extern "C"
