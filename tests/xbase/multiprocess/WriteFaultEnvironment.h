#pragma once
// The environment of the peers started while it lives: the write-fault library preloaded
// (tools/writefault) and armed with the WRITEFAULT_ settings given. The old environment comes
// back at its end.

#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace xbase {

class WriteFaultEnvironment {
 public:
  explicit WriteFaultEnvironment(const std::map<std::string, std::string>& settings) {
    const char* asan = std::getenv("ASAN_OPTIONS");
    Set("ASAN_OPTIONS", std::string(asan != nullptr ? asan : "") + ":verify_asan_link_order=0");
    Set("LD_PRELOAD", WRITEFAULT_LIBRARY);
    for (const auto& [name, value] : settings) Set(name, value);
  }
  ~WriteFaultEnvironment() {
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it)
      it->second ? setenv(it->first.c_str(), it->second->c_str(), 1) : unsetenv(it->first.c_str());
  }
  WriteFaultEnvironment(const WriteFaultEnvironment&) = delete;
  WriteFaultEnvironment& operator=(const WriteFaultEnvironment&) = delete;

 private:
  void Set(const std::string& name, const std::string& value) {
    const char* old = std::getenv(name.c_str());
    saved_.emplace_back(name, old != nullptr ? std::optional<std::string>(old) : std::nullopt);
    setenv(name.c_str(), value.c_str(), 1);
  }
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

}  // namespace xbase
