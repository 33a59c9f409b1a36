#pragma once
// What the benchmarks share: rates, and the comparison programs run beside them.

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "platform/os/TempFiles.h"

namespace bench {

using Clock = std::chrono::steady_clock;

// The options of a benchmark: --records N, a count of its own work where it has one ("--seeks N"
// with the name "seeks"; none when the name is empty), --folder DIR (a temporary one when empty)
// and --no-peers.
struct Options {
  long records = 0;
  long count = 0;
  std::string folder;
  bool peers = true;
};

inline Options ParseOptions(int argc, char** argv, const std::string& countName, long records, long count) {
  Options options{records, count, "", true};
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool hasValue = i + 1 < argc;
    if (arg == "--records" && hasValue) {
      options.records = std::atol(argv[++i]);
    } else if (!countName.empty() && arg == "--" + countName && hasValue) {
      options.count = std::atol(argv[++i]);
    } else if (arg == "--folder" && hasValue) {
      options.folder = argv[++i];
    } else if (arg == "--no-peers") {
      options.peers = false;
    } else {
      const std::string count = countName.empty() ? "" : " [--" + countName + " N]";
      std::fprintf(stderr, "usage: %s [--records N]%s [--folder DIR] [--no-peers]\n", argv[0], count.c_str());
      std::exit(2);
    }
  }
  return options;
}

// The folder a benchmark works in: --folder's, else a temporary one named after the benchmark.
inline std::string WorkFolder(const Options& options, const std::string& name) {
  return options.folder.empty() ? platform::os::TempFolder() + "/" + name + "-" + std::to_string(getpid())
                                : options.folder;
}

// Room for n values in a vector whose memory is touched before the timing, so that filling it
// while timing takes no page faults.
template <typename T>
void Prepare(std::vector<T>& values, std::size_t n) {
  values.resize(n);
  values.clear();
}

// Reads a file through once, so that its pages are in the system's cache as a file in use has
// them, whichever program wrote or read it before.
inline void ReadThrough(const std::string& path) {
  if (FILE* file = std::fopen(path.c_str(), "rb")) {
    static char buffer[1 << 16];
    while (std::fread(buffer, 1, sizeof buffer, file) == sizeof buffer) {
    }
    std::fclose(file);
  }
}

inline double PerSecond(long count, Clock::time_point start) {
  const std::chrono::duration<double> elapsed = Clock::now() - start;
  return count / elapsed.count();
}

// Runs a comparison program and reads its "<figure> <per second>" lines; empty when it is not
// installed or fails.
inline std::map<std::string, double> RunPeer(const std::string& command) {
  std::map<std::string, double> figures;
  FILE* output = popen(command.c_str(), "r");
  if (output == nullptr) return figures;
  char name[64];
  double value = 0;
  while (std::fscanf(output, "%63s %lf", name, &value) == 2) figures[name] = value;
  if (pclose(output) != 0) figures.clear();
  return figures;
}

// Runs a comparison script with its interpreter, each argument quoted, and reads its figures as
// RunPeer does; empty when the interpreter is not installed.
inline std::map<std::string, double> RunScript(const std::string& interpreter, const std::string& script,
                                               const std::vector<std::string>& arguments) {
  if (access(interpreter.c_str(), X_OK) != 0) return {};
  std::string command = interpreter + " '" + script + "'";
  for (const std::string& argument : arguments) command += " '" + argument + "'";
  return RunPeer(command + " 2>/dev/null");
}

}  // namespace bench
