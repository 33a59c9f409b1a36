#pragma once
// An operation timed beside its floor: the system calls it made, recorded while it ran and made
// again on their own on the same files (SystemCalls.h), so that ours/floor is read off one run.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/SystemCalls.h"

namespace bench {

struct Floored {
  long operations = 0;
  double seconds = 0, floorSeconds = 0;
  SystemCallCounts calls;

  double Rate() const { return operations / std::max(seconds, 1e-9); }
  double FloorRate() const { return operations / std::max(floorSeconds, 1e-9); }
  double Ratio() const { return seconds / std::max(floorSeconds, 1e-9); }  // ours/floor
  double CallsEach() const { return static_cast<double>(calls.Total()) / std::max(operations, 1L); }
};

// "calls, floor /s (ours/floor)" of a figure, for its line.
inline std::string FloorText(const Floored& figure) {
  char text[96];
  if (figure.calls.Total() == 0)
    std::snprintf(text, sizeof text, "%5.2f calls  floor %10s", 0.0, "none");
  else
    std::snprintf(text, sizeof text, "%5.2f calls  floor %10.0f /s (ours/floor x%5.2f)", figure.CallsEach(),
                  figure.FloorRate(), figure.Ratio());
  return text;
}

// Runs operation(i) for i = 0 .. operations - 1 in rounds; after each round, untimed in its
// figure, the round's calls are made again and timed as its floor. The recording stays in the
// operations' time: a few nanoseconds a call.
template <typename Operation>
Floored MeasureWithFloor(long operations, Operation&& operation) {
  using Clock = std::chrono::steady_clock;
  constexpr long kRound = 4096;
  static std::vector<RecordedCall> recorded;
  static std::vector<unsigned char> written;
  recorded.reserve(kRound * 16);
  Floored figure;
  figure.operations = operations;
  for (long first = 0; first < operations; first += kRound) {
    const long last = std::min(operations, first + kRound);
    recorded.clear();
    const SystemCallCounts before = CountedSystemCalls();
    RecordSystemCalls(&recorded);
    auto start = Clock::now();
    for (long i = first; i < last; ++i) operation(i);
    figure.seconds += std::chrono::duration<double>(Clock::now() - start).count();
    RecordSystemCalls(nullptr);
    figure.calls = figure.calls + (CountedSystemCalls() - before);
    ReadWrittenBytes(recorded, written);
    start = Clock::now();
    MakeCallsAgain(recorded, written);
    figure.floorSeconds += std::chrono::duration<double>(Clock::now() - start).count();
  }
  return figure;
}

}  // namespace bench
