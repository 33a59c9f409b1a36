#include "xbase/core/NumberText.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>

namespace xbase {
namespace {

// Every power of ten a double holds exactly.
constexpr std::array<double, 23> kExactPowersOfTen = {
    1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
    1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// A whole text of an optional '-', at most 15 digits and at most one '.', and then only blanks
// and control characters, as from_chars reads it; nothing for other texts. Most stored numbers
// are such texts, and reading them is far quicker than from_chars: the digits make an integer
// below 2^53, the decimals an exact power of ten, and one division rounds their quotient as
// from_chars rounds the text.
std::optional<double> ShortDecimal(std::string_view text) {
  const char* at = text.data();
  const char* const end = at + text.size();
  const bool negative = at != end && *at == '-';
  if (negative) ++at;
  std::uint64_t digits = 0;  // wraps around past 19 digits, which the count refuses
  std::size_t count = 0;
  const char* point = nullptr;
  for (; at != end; ++at) {
    const unsigned digit = static_cast<unsigned char>(*at) - unsigned{'0'};
    if (digit <= 9) {
      digits = digits * 10 + digit;
      ++count;
    } else if (*at == '.' && point == nullptr) {
      point = at;
    } else {
      break;
    }
  }
  const char* const numberEnd = at;
  while (at != end && static_cast<unsigned char>(*at) <= ' ') ++at;
  if (at != end || count == 0 || count > 15) return std::nullopt;
  const std::size_t decimals = point == nullptr ? 0 : static_cast<std::size_t>(numberEnd - point - 1);
  double value = static_cast<double>(digits);
  if (decimals > 0) value /= kExactPowersOfTen[decimals];  // a division takes its time
  return negative ? -value : value;
}

// The digits of 0 to 99 in pairs.
constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// The text of a whole number of units of the last decimal place, with `decimals` decimals
// (below kExactPowersOfTen.size()), written from its last digit back, two at a time, so that
// it ends at `end` (with room for 48 bytes before it); where it starts.
char* FixedPointTextBefore(std::int64_t units, int decimals, char* end) {
  char* at = end;
  auto magnitude = units < 0 ? 0 - static_cast<std::uint64_t>(units) : static_cast<std::uint64_t>(units);
  int places = decimals;
  // The digits after the point, then the point, then at least one before it.
  const auto digit = [&] {
    *--at = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  };
  for (; places >= 2; places -= 2) {
    at -= 2;
    std::memcpy(at, kDigitPairs + 2 * (magnitude % 100), 2);
    magnitude /= 100;
  }
  if (places == 1) digit();
  if (decimals > 0) *--at = '.';
  for (; magnitude >= 100; magnitude /= 100) {
    at -= 2;
    std::memcpy(at, kDigitPairs + 2 * (magnitude % 100), 2);
  }
  if (magnitude >= 10) {
    at -= 2;
    std::memcpy(at, kDigitPairs + 2 * magnitude, 2);
  } else {
    digit();
  }
  if (units < 0) *--at = '-';
  return at;
}

// The same at the start of text; its length.
std::size_t FixedPointText(std::int64_t units, int decimals, char* text) {
  char buffer[48];
  const char* start = FixedPointTextBefore(units, decimals, buffer + sizeof buffer);
  const auto length = static_cast<std::size_t>(buffer + sizeof buffer - start);
  std::memcpy(text, start, length);
  return length;
}

// The units of value in its last decimal place when they are a whole number below 2^50 (and
// value is finite): the texts most numbers have, written without to_chars.
std::optional<std::int64_t> WholeUnits(double value, int decimals) {
  if (decimals < 0 || static_cast<std::size_t>(decimals) >= kExactPowersOfTen.size()) return std::nullopt;
  const double units = value * kExactPowersOfTen[static_cast<std::size_t>(decimals)];
  if (!(std::fabs(units) < 0x1p50)) return std::nullopt;
  const auto whole = static_cast<std::int64_t>(units);  // exact below 2^50, and no library call
  if (static_cast<double>(whole) != units) return std::nullopt;
  return whole;
}

// Whether a non-zero value lies exactly half-way between two numbers of `decimals` decimals.
// Written as odd x 2^e, the value times 2 x 10^decimals is odd x 5^decimals x 2^(e + 1 +
// decimals), an odd whole number exactly when e = -(decimals + 1).
bool IsHalfWay(double value, int decimals) {
  int exponent = 0;
  const double mantissa = std::frexp(value, &exponent);
  const auto bits = static_cast<std::uint64_t>(std::fabs(std::ldexp(mantissa, 53)));
  return exponent - 53 + std::countr_zero(bits) == -(decimals + 1);
}

// A text of digits (and a '.', and a sign in front) one unit of its last digit further from
// zero; text has room for one more character.
std::size_t AwayFromZero(char* text, std::size_t length) {
  std::size_t at = length;
  while (at > 0) {
    char& c = text[--at];
    if (c == '.') continue;
    if (c == '-') {
      ++at;
      break;
    }
    if (c != '9') {
      ++c;
      return length;
    }
    c = '0';
  }
  std::copy_backward(text + at, text + length, text + length + 1);  // every digit was a 9
  text[at] = '1';
  return length + 1;
}

}  // namespace

double LeadingNumber(std::string_view text) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (const auto value = ShortDecimal(text)) return *value;
  double value = 0;
  const auto [end, ec] =
      std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
  return ec == std::errc() && std::isfinite(value) ? value : 0;
}

double FieldNumber(std::string_view text) {
  // Blanks after the number change nothing that LeadingNumber reads.
  std::size_t first = 0;
  while (first < text.size() && static_cast<unsigned char>(text[first]) <= ' ') ++first;
  return LeadingNumber(text.substr(first));
}

std::size_t NumberText(double value, int decimals, char (&text)[600]) {
  if (!std::isfinite(value) || std::fabs(value) >= 1e300) return 0;
  if (value == 0) value = 0;  // no "-0"
  // Most numbers are a whole number of units of the last decimal place, and writing that
  // integer is far quicker than to_chars. When value * 10^decimals comes out whole and below
  // 2^50, the exact product is within 1/16 of it, so to_chars rounds to the same digits. An
  // exact half gives its product exactly, half a unit off the whole number it rounds to.
  if (static_cast<std::size_t>(decimals) < kExactPowersOfTen.size()) {
    if (const auto units = WholeUnits(value, decimals)) return FixedPointText(*units, decimals, text);
    const double units = value * kExactPowersOfTen[decimals];
    if (std::fabs(units) < 0x1p50) {
      const double whole = std::trunc(units);
      if (std::fabs(units - whole) == 0.5 && IsHalfWay(value, decimals))
        return FixedPointText(static_cast<std::int64_t>(whole + std::copysign(1.0, units)), decimals, text);
    }
  }
  // to_chars rounds a half to the even digit: written with one more decimal, such a value is
  // exact, its last digit a 5 to drop and carry away from zero.
  const bool halfWay = IsHalfWay(value, decimals);
  const auto [end, ec] = std::to_chars(text, text + sizeof text - 1, value, std::chars_format::fixed,
                                       halfWay ? decimals + 1 : decimals);
  if (ec != std::errc()) return 0;
  auto length = static_cast<std::size_t>(end - text);
  if (halfWay) length = AwayFromZero(text, length - (decimals == 0 ? 2 : 1));
  if (text[0] == '-' && std::all_of(text + 1, text + length, [](char c) { return c == '0' || c == '.'; })) {
    std::copy(text + 1, text + length, text);
    --length;
  }
  return length;
}

bool AlignedNumberText(double value, int decimals, char* end, std::size_t width) {
  const auto units = WholeUnits(value, decimals);
  if (!units) return false;
  const char* start = FixedPointTextBefore(*units, decimals, end);
  if (static_cast<std::size_t>(end - start) > width) return false;
  std::memset(end - width, ' ', static_cast<std::size_t>(start - (end - width)));
  return true;
}

bool NumberTextReadsBack(double value, int decimals) {
  if (decimals < 0 || static_cast<std::size_t>(decimals) >= kExactPowersOfTen.size()) return false;
  if (value == 0) return !std::signbit(value);
  // NumberText writes the integer units, and reading divides it by the same exact power of
  // ten, one rounding as here (from_chars, for longer texts, rounds to the same nearest double).
  const double units = value * kExactPowersOfTen[decimals];
  return std::fabs(units) < 0x1p50 && units == static_cast<double>(static_cast<std::int64_t>(units)) &&
         units / kExactPowersOfTen[decimals] == value;
}

}  // namespace xbase
