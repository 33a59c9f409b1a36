#pragma once
// The clue benchmark's entries, the same for every program it measures: answer i is a six-letter
// word (a different one for every i below 26^6), with one clue for most answers, three for every
// seventh and twelve for every fiftieth, "Clue <n> of <answer>"; ten clues go in a record, an
// entry's further records named by the answer and one "&" each.

#include <cstdint>
#include <string>

namespace bench {

inline constexpr std::uint64_t kClueWordSpace = 308'915'776;  // 26^6 six-letter words
inline constexpr int kCluesPerRecord = 10;

inline std::string ClueAnswer(std::uint64_t i) {
  constexpr std::uint64_t kStride = 7'919;  // a prime: i * stride mod 26^6 is one-to-one
  std::uint64_t n = i * kStride % kClueWordSpace;
  std::string word(6, 'A');
  for (char& c : word) {
    c = static_cast<char>('A' + n % 26);
    n /= 26;
  }
  return word;
}

inline int ClueCount(std::uint64_t i) { return i % 50 == 0 ? 12 : i % 7 == 0 ? 3 : 1; }

// Clue n (from 0) of an answer.
inline std::string ClueText(const std::string& answer, int n) {
  return "Clue " + std::to_string(n + 1) + " of " + answer;
}

}  // namespace bench
