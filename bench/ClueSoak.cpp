// clue_soak: several `cluedb add` and `cluedb lookup` programs at once on one shared clue
// database for a while, one of them killed (SIGKILL) every few seconds, as programs that crash
// do. An add or look-up told that the index must be rebuilt is followed by `cluedb index`, as a
// person would run it. At the end every clue whose add reported success is looked up again.
// The adds spread over enough words that none is refused for want of room in its entry.
// Prints the adds done and their rate, the look-ups done and refused, the adds refused (busy,
// for room, failed), the programs killed, the rebuilds by hand, the clues lost, the longest
// time any command took and the commands that took over 5 s. Without --folder the database
// goes into a temporary folder that is removed at the end; every command's output file is
// removed once read.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kUsage =
    "usage: clue_soak [--seconds 60] [--adders 4] [--lookers 2] [--kill-every 3] [--words 4000]\n"
    "                 [--folder DIR]\n"
    "  --seconds     how long programs are started\n"
    "  --adders      cluedb add programs running at once\n"
    "  --lookers     cluedb lookup programs running at once\n"
    "  --kill-every  seconds between two kills (SIGKILL) of a running program\n"
    "  --words       words the adds spread over\n"
    "  --folder      where the database goes (kept); else a temporary folder, removed\n";

struct Options {
  int seconds = 60;
  int adders = 4;
  int lookers = 2;
  double killEvery = 3;
  int words = 4000;
  std::string folder;
};

Options Parse(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; i += 2) {
    const std::string name = argv[i];
    if (name == "--help" || name == "-h") {
      std::fputs(kUsage, stdout);
      std::exit(0);
    }
    if (i + 1 >= argc) {
      std::fprintf(stderr, "%s needs a value\n%s", name.c_str(), kUsage);
      std::exit(2);
    }
    const std::string value = argv[i + 1];
    if (name == "--seconds") options.seconds = std::stoi(value);
    else if (name == "--adders") options.adders = std::stoi(value);
    else if (name == "--lookers") options.lookers = std::stoi(value);
    else if (name == "--kill-every") options.killEvery = std::stod(value);
    else if (name == "--words") options.words = std::max(1, std::stoi(value));
    else if (name == "--folder") options.folder = value;
    else {
      std::fprintf(stderr, "unknown option %s\n%s", name.c_str(), kUsage);
      std::exit(2);
    }
  }
  return options;
}

// One cluedb run: its arguments, its output file, when it started.
struct Run {
  std::vector<std::string> arguments;
  std::string output;
  Clock::time_point started;
  bool add = false;
};

pid_t Start(const std::vector<std::string>& arguments, const std::string& output) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawn(&pid, CLUEDB_PROGRAM, &actions, nullptr, argv.data(), environ) != 0) {
    std::perror("cluedb");
    std::exit(2);
  }
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

// The output of a command, its file removed.
std::string Contents(const std::string& path) {
  std::stringstream text;
  {
    std::ifstream in(path, std::ios::binary);
    text << in.rdbuf();
  }
  std::filesystem::remove(path);
  return text.str();
}

// The n-th soak word: "SOAK" and four letters.
std::string Word(int n) {
  std::string word = "SOAK";
  for (int i = 0; i < 4; ++i, n /= 26) word += static_cast<char>('A' + n % 26);
  return word;
}

// Runs cluedb to its end: the exit status and the output.
int RunToEnd(const std::vector<std::string>& arguments, const std::string& output, std::string& text) {
  const pid_t pid = Start(arguments, output);
  int status = 0;
  waitpid(pid, &status, 0);
  text = Contents(output);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool ToldToRebuild(const std::string& output) { return output.find("cluedb index") != std::string::npos; }

}  // namespace

int main(int argc, char** argv) {
  const Options options = Parse(argc, argv);
  std::string folder = options.folder;
  const bool temporary = folder.empty();
  if (temporary) {
    char pattern[] = "/tmp/clue-soak-XXXXXX";
    folder = mkdtemp(pattern);
  }
  std::filesystem::create_directories(folder);
  const std::string program = CLUEDB_PROGRAM;
  std::string text;
  if (RunToEnd({program, "sample", folder}, folder + "/sample.txt", text) != 0) {
    std::fprintf(stderr, "cluedb sample failed: %s\n", text.c_str());
    return 2;
  }
  const std::string table = folder + "/CLUES.DBF";
  std::vector<std::string> words = {"CAT", "ZONE", "ERA"};
  for (int n = 0; n < options.words; ++n) words.push_back(Word(n));

  std::mt19937 random(12345);
  std::map<pid_t, Run> running;
  std::vector<std::pair<std::string, std::string>> added;  // word, clue of every add that said done
  int adds = 0, lookups = 0, killed = 0, rebuilds = 0, serial = 0;
  int lookupsRefused = 0, addsBusy = 0, addsForRoom = 0, addsFailed = 0, overFiveSeconds = 0;
  Clock::duration longest{};
  std::string longestRun;
  const auto launch = [&](bool add) {
    const std::string word = words[random() % words.size()];
    Run run;
    run.add = add;
    run.output = folder + "/out-" + std::to_string(serial) + ".txt";
    run.arguments = add ? std::vector<std::string>{program, "add", table, word, "Soak clue " + std::to_string(serial)}
                        : std::vector<std::string>{program, "lookup", table, word};
    ++serial;
    run.started = Clock::now();
    running[Start(run.arguments, run.output)] = run;
  };
  const auto rebuild = [&] {
    for (int tries = 0; tries < 50; ++tries) {
      if (RunToEnd({program, "index", table}, folder + "/index.txt", text) == 0) {
        ++rebuilds;
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  };

  const auto start = Clock::now();
  const auto end = start + std::chrono::seconds(options.seconds);
  auto nextKill = start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(options.killEvery));
  int addersRunning = 0, lookersRunning = 0;
  while (Clock::now() < end || !running.empty()) {
    if (Clock::now() < end) {
      for (; addersRunning < options.adders; ++addersRunning) launch(true);
      for (; lookersRunning < options.lookers; ++lookersRunning) launch(false);
      if (Clock::now() >= nextKill && !running.empty()) {
        auto victim = running.begin();
        std::advance(victim, random() % running.size());
        kill(victim->first, SIGKILL);
        ++killed;
        nextKill += std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(options.killEvery));
      }
    }
    int status = 0;
    const pid_t pid = waitpid(-1, &status, WNOHANG);
    if (pid <= 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
      continue;
    }
    const auto found = running.find(pid);
    if (found == running.end()) continue;
    const Run run = found->second;
    running.erase(found);
    (run.add ? addersRunning : lookersRunning)--;
    const std::string output = Contents(run.output);
    if (WIFSIGNALED(status)) continue;  // killed: its add may or may not have happened
    const Clock::duration took = Clock::now() - run.started;
    if (took > std::chrono::seconds(5)) {
      ++overFiveSeconds;
      std::fprintf(stderr, "%s of %s took %.1f s, started at %.1f s\n", run.arguments[1].c_str(),
                   run.arguments[3].c_str(), std::chrono::duration<double>(took).count(),
                   std::chrono::duration<double>(run.started - start).count());
    }
    if (took > longest) {
      longest = took;
      longestRun = run.arguments[1] + " " + run.arguments[3];
    }
    const int code = WEXITSTATUS(status);
    if (code == 3 && ToldToRebuild(output)) {
      rebuild();
    } else if (run.add) {
      if (code == 0) {
        ++adds;
        added.emplace_back(run.arguments[3], run.arguments[4]);
      } else if (code == 1) {
        ++addsForRoom;
      } else if (code == 2) {
        ++addsBusy;
      } else {
        ++addsFailed;
      }
    } else {
      (code <= 1 ? lookups : lookupsRefused)++;
    }
    if (code >= 2) std::fprintf(stderr, "%s: %s", run.arguments[1].c_str(), output.c_str());
  }

  // Every clue whose add said done is in the table: each word looked up once, its clues found
  // in the list; the index is rebuilt first when it must be.
  std::map<std::string, std::vector<std::string>> cluesOf;
  for (const auto& [word, clue] : added) cluesOf[word].push_back(clue);
  int lost = 0;
  for (const auto& [word, clues] : cluesOf) {
    int code = RunToEnd({program, "lookup", table, word}, folder + "/check.txt", text);
    if (code == 3 && ToldToRebuild(text)) {
      rebuild();
      code = RunToEnd({program, "lookup", table, word}, folder + "/check.txt", text);
    }
    for (const std::string& clue : clues) lost += text.find(clue + "\n") == std::string::npos ? 1 : 0;
  }
  const double longestMs = std::chrono::duration<double, std::milli>(longest).count();
  std::printf("%d s, %d adders, %d lookers, a kill every %.1f s, %zu words\n", options.seconds, options.adders,
              options.lookers, options.killEvery, words.size());
  std::printf("adds done             %d (%.1f a second)\n", adds, adds / static_cast<double>(options.seconds));
  std::printf("adds refused for room %d\n", addsForRoom);
  std::printf("adds refused, busy    %d\n", addsBusy);
  std::printf("adds failed           %d\n", addsFailed);
  std::printf("look-ups done         %d\n", lookups);
  std::printf("look-ups refused      %d\n", lookupsRefused);
  std::printf("programs killed       %d\n", killed);
  std::printf("rebuilds by hand      %d\n", rebuilds);
  std::printf("clues lost            %d of %zu\n", lost, added.size());
  std::printf("longest wait          %.1f ms (%s)\n", longestMs, longestRun.c_str());
  std::printf("commands over 5 s     %d\n", overFiveSeconds);
  if (temporary) std::filesystem::remove_all(folder);
  return lost == 0 ? 0 : 1;
}
