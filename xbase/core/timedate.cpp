/*
 * Converts dates between the text layout chosen by SET DATE (codes 0..8) and a canonical MM/DD/YY
 * or MM/DD/YYYY text, checks typed dates, and derives weekday, day, month, year and localized
 * names from date texts. The readers of a date text first pass it through DateTextToCanonical,
 * which reads SetDateCode, so their results follow the layout in force at the call. Two-digit
 * years reach a full year through the window of CenturyWindowStart, and SetCenturyFlag decides
 * whether years are written with two or four digits. SetDateFormat and TimeDateInit keep
 * ShortDateFormat and DateSeparator in step with the layout. ShapedDateToYMD and YMDToDateText
 * move between eight-digit YYYYMMDD and the layout's text without the canonical step.
 */
#include "xbase/core/timedate.h"

#include <time.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <optional>

#include "xbase/core/ovcommon.h"
#include "xbase/core/ovutils.h"

namespace xbase {

// The layout as a picture, rebuilt by ApplyShortDateFormat; code 1 with SET CENTURY gives
// "yyyy.MM.dd".
std::string ShortDateFormat;
char DateSeparator;

namespace {

struct NameTable {
  std::array<std::string_view, 7> days;  // Sunday first
  std::array<std::string_view, 12> months;
};

constexpr NameTable kEnglish = {
    {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"},
    {"January", "February", "March", "April", "May", "June", "July", "August", "September",
     "October", "November", "December"}};
constexpr NameTable kItalian = {
    {"Domenica", "Lunedi", "Martedi", "Mercoledi", "Giovedi", "Venerdi", "Sabato"},
    {"Gennaio", "Febbraio", "Marzo", "Aprile", "Maggio", "Giugno", "Luglio", "Agosto",
     "Settembre", "Ottobre", "Novembre", "Dicembre"}};
// Code page 850: \x82 e acute, \x96 u circumflex.
constexpr NameTable kFrench = {
    {"Dimanche", "Lundi", "Mardi", "Mercredi", "Jeudi", "Vendredi", "Samedi"},
    {"Janvier", "F\x82vrier", "Mars", "Avril", "Mai", "Juin", "Juillet", "Ao\x96t", "Septembre",
     "Octobre", "Novembre", "D\x82" "cembre"}};
// Code page 850: \x84 a umlaut.
constexpr NameTable kGerman = {
    {"Sonntag", "Montag", "Dienstag", "Mittwoch", "Donnerstag", "Freitag", "Samstag"},
    {"Januar", "Februar", "M\x84rz", "April", "Mai", "Juni", "Juli", "August", "September",
     "Oktober", "November", "Dezember"}};
constexpr NameTable kSpanish = {
    {"Domingo", "Lunes", "Martes", "Miercoles", "Jueves", "Viernes", "Sabado"},
    {"Enero", "Febrero", "Marzo", "Abril", "Mayo", "Junio", "Julio", "Agosto", "Septiembre",
     "Octubre", "Noviembre", "Diciembre"}};
// Code page 866.
constexpr NameTable kRussian = {
    {"\x82\xAE\xE1\xAA\xE0\xA5\xE1\xA5\xAD\xEC\xA5", "\x8F\xAE\xAD\xA5\xA4\xA5\xAB\xEC\xAD\xA8\xAA",
     "\x82\xE2\xAE\xE0\xAD\xA8\xAA", "\x91\xE0\xA5\xA4\xA0", "\x97\xA5\xE2\xA2\xA5\xE0\xA3",
     "\x8F\xEF\xE2\xAD\xA8\xE6\xA0", "\x91\xE3\xA1\xA1\xAE\xE2\xA0"},
    {"\x9F\xAD\xA2\xA0\xE0\xEC", "\x94\xA5\xA2\xE0\xA0\xAB\xEC", "\x8C\xA0\xE0\xE2",
     "\x80\xAF\xE0\xA5\xAB\xEC", "\x8C\xA0\xA9", "\x88\xEE\xAD\xEC", "\x88\xEE\xAB\xEC",
     "\x80\xA2\xA3\xE3\xE1\xE2", "\x91\xA5\xAD\xE2\xEF\xA1\xE0\xEC", "\x8E\xAA\xE2\xEF\xA1\xE0\xEC",
     "\x8D\xAE\xEF\xA1\xE0\xEC", "\x84\xA5\xAA\xA0\xA1\xE0\xEC"}};

// The widths pad each name to a fixed column per layout; PaddedName cuts a longer name to the
// width.
struct LayoutNames {
  const NameTable* names;
  std::size_t dayWidth;
  std::size_t monthWidth;
};

// By date code 0..8.
constexpr std::array<LayoutNames, 9> kLayoutNames = {{
    {&kEnglish, 9, 9},
    {&kEnglish, 9, 9},
    {&kEnglish, 9, 9},
    {&kItalian, 9, 9},
    {&kFrench, 8, 9},
    {&kGerman, 10, 9},
    {&kSpanish, 9, 10},
    {&kFrench, 8, 9},
    {&kRussian, 11, 8},
}};

// An out-of-range SetDateCode counts as 0, so the result can index the nine entries of
// kLayoutNames.
unsigned LayoutCode() { return SetDateCode <= 8 ? SetDateCode : 0; }

std::string YearBlanks() { return std::string(SetCenturyFlag ? 4 : 2, ' '); }

// Text taken from a fixed buffer may end in a NUL; everything after the first one is ignored, and
// a text without one is kept whole.
std::string_view CutAtNul(std::string_view text) { return text.substr(0, text.find('\0')); }

// Before the first separator, between the first and the second, and the rest; each part
// trimmed and kept to at most four characters.
std::array<std::string, 3> SplitDateParts(std::string_view text, char separator) {
  // Each separator found moves the tail into the next part. "12/5" gives "12", "5" and "", and
  // "1/2/2024/x" keeps "2024/x" in the third part, which the cut to four characters turns into
  // "2024".
  std::array<std::string_view, 3> raw{text, {}, {}};
  for (std::size_t k = 0; k < 2; ++k) {
    const auto at = raw[k].find(separator);
    if (at == std::string_view::npos) break;
    raw[k + 1] = raw[k].substr(at + 1);
    raw[k] = raw[k].substr(0, at);
  }
  std::array<std::string, 3> parts;
  for (std::size_t k = 0; k < 3; ++k) parts[k] = AllTrimView(raw[k]).substr(0, 4);
  return parts;
}

bool AllEmpty(const std::array<std::string, 3>& parts) {
  return parts[0].empty() && parts[1].empty() && parts[2].empty();
}

std::string PadWithZeros(std::string text, std::size_t width) {
  if (text.size() < width) text.insert(0, width - text.size(), '0');
  return text;
}

// A text of digits only as a number.
std::optional<int> DigitsValue(std::string_view text) {
  // Nine digits always fit an int. from_chars accepts a leading minus, so that is refused
  // separately; a sign of plus or a blank fails the end check.
  if (text.empty() || text.size() > 9) return std::nullopt;
  int value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || text.front() == '-')
    return std::nullopt;
  return value;
}

int NumberOrZero(std::string_view text) { return DigitsValue(text).value_or(0); }

// A text of at most nine digits as a number; false when any character is no digit.
bool ReadDigits(std::string_view text, int& value) {
  // Empty text gives true with 0; callers pass only fixed-width slices of a text whose length they
  // have checked.
  value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  return true;
}

// value in `width` digits, zeros in front.
void WriteDigits(int value, std::size_t width, char* out) {
  // Writes from the right, so digits beyond the width are dropped: 12345 in width 4 gives "2345".
  // ShapedDateToYMD refuses years above 9999 before calling it.
  for (std::size_t k = width; k-- > 0; value /= 10) out[k] = static_cast<char>('0' + value % 10);
}

// A two-digit year gets its century; any year is padded to four digits.
std::string FourDigitYear(std::string year) {
  // With CenturyWindowStart 1950, "24" gets century "20" and becomes "2024"; a three-digit "924"
  // is only padded, to "0924".
  if (year.size() == 2) year = CenturyOf(NumberOrZero(year)) + year;
  return PadWithZeros(std::move(year), 4);
}

// The year including its century: two-digit years through the window.
int FullYear(std::string_view yearText) {
  const int year = NumberOrZero(yearText);
  // One- and two-digit years go through the window: "5" gives 2005 with a window starting at 1950.
  return yearText.size() <= 2 ? CenturyBase(year) + year : year;
}

std::string Canonical(std::string_view dateText) {
  std::string text(dateText);
  DateTextToCanonical(text);
  return text;
}

// Blank means all spaces or empty, or exactly the canonical blank picture at the current year
// width.
bool IsBlankCanonical(const std::string& canonical) {
  return AllTrimView(canonical).empty() || canonical == BlankDatePicture(0);
}

// Every month number other than 2, 4, 6, 9 and 11 gets 31, also out-of-range ones; callers check
// 1..12 first.
int DaysInMonth(int month, int year) {
  switch (month) {
    case 2: return IsLeapYear(year) ? 29 : 28;
    case 4: case 6: case 9: case 11: return 30;
    default: return 31;
  }
}

char LayoutSeparator(unsigned code) {
  switch (code) {
    case 0: case 2: return '/';
    case 3: return '-';
    default: return '.';
  }
}

// Where month, day and year stand in a layout: 0 first, 1 second, 2 third.
struct PartPlaces {
  std::uint8_t month, day, year;
};

// Code 0 is month, day, year; code 1 is year, month, day; every other code is day, month, year.
PartPlaces PlacesInLayout(unsigned code) {
  return code == 0 ? PartPlaces{0, 1, 2} : code == 1 ? PartPlaces{1, 2, 0} : PartPlaces{1, 0, 2};
}

// Month, day and year in the order of a layout, with its separator, written at out; the
// length written.
std::size_t WriteInLayout(unsigned code, std::string_view month, std::string_view day,
                          std::string_view year, char* out) {
  // out must hold the three parts and two separators; no NUL is written.
  const PartPlaces places = PlacesInLayout(code);
  std::array<std::string_view, 3> parts;
  parts[places.month] = month;
  parts[places.day] = day;
  parts[places.year] = year;
  const char separator = LayoutSeparator(code);
  char* at = std::copy(parts[0].begin(), parts[0].end(), out);
  *at++ = separator;
  at = std::copy(parts[1].begin(), parts[1].end(), at);
  *at++ = separator;
  at = std::copy(parts[2].begin(), parts[2].end(), at);
  return static_cast<std::size_t>(at - out);
}

std::string InLayout(unsigned code, std::string_view month, std::string_view day,
                     std::string_view year) {
  std::string text(month.size() + day.size() + year.size() + 2, '\0');
  WriteInLayout(code, month, day, year, text.data());
  return text;
}

void ApplyShortDateFormat(unsigned code) {
  // Code 5 without SET CENTURY gives "dd.MM.yy".
  ShortDateFormat = InLayout(code, "MM", "dd", SetCenturyFlag ? "yyyy" : "yy");
  DateSeparator = LayoutSeparator(code);
}

std::string PaddedName(std::string_view name, std::size_t width) {
  std::string out(name);
  out.resize(width, ' ');
  return out;
}

}  // namespace

// Reads SetDateCode and SetCenturyFlag, so it runs after OvCommonInit has set them. A later change
// of SetCenturyFlag alone leaves ShortDateFormat as it was until SetDateFormat runs again.
void TimeDateInit() { ApplyShortDateFormat(LayoutCode()); }

// The picture has the width of a filled date in the same layout: 8 characters, or 10 with SET
// CENTURY.
std::string BlankDatePicture(unsigned code) {
  switch (code) {
    case 1: return YearBlanks() + ".  .  ";
    case 3: return "  -  -" + YearBlanks();
    case 4: case 5: case 6: case 7: case 8: return "  .  ." + YearBlanks();
    default: return "  /  /" + YearBlanks();
  }
}

void SetDateFormat(unsigned code) {
  if (code >= 9) code = 0;
  SetDateCode = static_cast<std::uint8_t>(code);
  ApplyShortDateFormat(code);
}

// The separator is the first of '/', '-' and '.' found anywhere in the text, whatever the layout;
// a text with none is returned unchanged. In layout 5, "5.3.24" splits into "5", "3", "24", pads
// to "05", "03", "24" and becomes "03/05/24", or "03/05/2024" with SET CENTURY.
void DateTextToCanonical(std::string& text) {
  char separator = 0;
  for (char candidate : {'/', '-', '.'}) {
    if (text.find(candidate) != std::string::npos) {
      separator = candidate;
      break;
    }
  }
  if (separator == 0) return;
  auto parts = SplitDateParts(CutAtNul(text), separator);
  if (AllEmpty(parts)) {
    text = BlankDatePicture(0);
    return;
  }
  for (auto& part : parts) part = PadWithZeros(std::move(part), 2);
  const unsigned code = LayoutCode();
  // The parts are picked by the same places as PlacesInLayout.
  const auto& month = code == 0 ? parts[0] : parts[1];
  const auto& day = code == 0 ? parts[1] : code == 1 ? parts[2] : parts[0];
  const auto& year = code == 1 ? parts[0] : parts[2];
  text = month + "/" + day + "/" + ExpandYear(year);
}

// Expects the slash-separated canonical form; the result uses the layout's order and separator.
void CanonicalToDateText(std::string& text) {
  auto parts = SplitDateParts(CutAtNul(text), '/');
  const unsigned code = LayoutCode();
  if (AllEmpty(parts)) {
    text = BlankDatePicture(code);
    return;
  }
  for (auto& part : parts) part = PadWithZeros(std::move(part), 2);
  text = InLayout(code, parts[0], parts[1], ExpandYear(parts[2]));
}

// On success text is replaced by the date in the layout's shape; on failure it stays as it was.
// Only the first ten characters after trimming are read.
bool IsValidDate(std::string& text) {
  std::string date(AllTrimView(text).substr(0, 10));
  DateTextToCanonical(date);
  if (date != BlankDatePicture(0)) {
    // Parts are padded to two digits, so a three-digit year gives length 9 and is refused.
    if (date.size() != 8 && date.size() != 10) return false;
    if (date[2] != '/' || date[5] != '/') return false;
    const auto month = DigitsValue(std::string_view(date).substr(0, 2));
    const auto day = DigitsValue(std::string_view(date).substr(3, 2));
    const std::string_view yearText = std::string_view(date).substr(6);
    if (!month || !day || !DigitsValue(yearText)) return false;
    if (*month < 1 || *month > 12 || *day < 1) return false;
    // The leap-year test uses the full year, so "02/29/00" depends on where the window puts year
    // 00.
    if (*day > DaysInMonth(*month, FullYear(yearText))) return false;
    // Without SET CENTURY a typed four-digit year keeps its last two digits.
    if (date.size() == 10 && !SetCenturyFlag) date.erase(6, 2);
  }
  // Layout 0 is already the canonical order.
  if (LayoutCode() != 0) CanonicalToDateText(date);
  text = date;
  return true;
}

bool IsLeapYear(int year) { return year % 400 == 0 || (year % 4 == 0 && year % 100 != 0); }

// With CenturyWindowStart 1950, 50..99 get 1900 and 0..49 get 2000.
int CenturyBase(int yy) {
  const int century = CenturyWindowStart / 100 * 100;
  return yy >= CenturyWindowStart % 100 ? century : century + 100;
}

std::string CenturyOf(int yy) { return PadWithZeros(std::to_string(CenturyBase(yy) / 100), 2); }

std::string ExpandYear(std::string year) {
  if (!SetCenturyFlag) return year;
  return FourDigitYear(std::move(year));
}

// Zeller's congruence: January and February count as months 13 and 14 of the previous year, which
// at year 00 steps back a century. The result runs 1 = Sunday to 7 = Saturday. For 01/01/2000: m
// 13, y 99, c 19, so 1 + 36 + 99 + 24 + 4 - 38 = 126, 126 mod 7 = 0, and 7 means Saturday.
int DayOfWeekNo(std::string_view dateText) {
  const auto parts = SplitDateParts(Canonical(dateText), '/');
  int m = NumberOrZero(parts[0]);
  const int d = NumberOrZero(parts[1]);
  const int fullYear = FullYear(parts[2]);
  int c = fullYear / 100;
  int y = fullYear % 100;
  if (m < 3) {
    m += 12;
    if (y == 0) {
      y = 99;
      --c;
    } else {
      --y;
    }
  }
  int w = (d + (m + 1) * 26 / 10 + y + y / 4 + c / 4 - 2 * c) % 7;
  // The subtraction of 2c can make the sum negative, and C++ keeps the sign of a remainder.
  if (w < 0) w += 7;
  return w == 0 ? 7 : w;
}

std::string DateToYMDString(std::string_view dateText) {
  const std::string canonical = Canonical(dateText);
  // A blank date gives eight spaces in place of the digits.
  if (IsBlankCanonical(canonical)) return std::string(8, ' ');
  const auto parts = SplitDateParts(canonical, '/');
  return FourDigitYear(parts[2]) + PadWithZeros(parts[0], 2) + PadWithZeros(parts[1], 2);
}

// No range check: a year above 9999 makes the text longer than eight characters.
std::string YMDString(int year, int month, int day) {
  return PadWithZeros(std::to_string(year), 4) + PadWithZeros(std::to_string(month), 2) +
         PadWithZeros(std::to_string(day), 2);
}

std::string DayName(std::string_view dateText) {
  if (IsBlankCanonical(Canonical(dateText))) return DayNameOf(0);
  return DayNameOf(DayOfWeekNo(dateText));
}

std::string MonthName(std::string_view dateText) {
  return MonthNameOf(DateMonth(dateText));  // month 0 for a blank date
}

std::string DayNameOf(int dayOfWeek) {
  // Out-of-range numbers give ten blanks in every layout, though the layouts' day widths differ.
  if (dayOfWeek < 1 || dayOfWeek > 7) return std::string(10, ' ');
  const LayoutNames& layout = kLayoutNames[LayoutCode()];
  return PaddedName(layout.names->days[dayOfWeek - 1], layout.dayWidth);
}

std::string MonthNameOf(int month) {
  if (month < 1 || month > 12) return std::string(9, ' ');
  const LayoutNames& layout = kLayoutNames[LayoutCode()];
  return PaddedName(layout.names->months[month - 1], layout.monthWidth);
}

int DateMonth(std::string_view dateText) {
  return NumberOrZero(Canonical(dateText).substr(0, 2));
}

int DateDay(std::string_view dateText) {
  const std::string canonical = Canonical(dateText);
  return canonical.size() < 4 ? 0 : NumberOrZero(canonical.substr(3, 2));
}

int DateYear(std::string_view dateText) {
  const std::string canonical = Canonical(dateText);
  // The year as the canonical text holds it, with no window: "03/05/24" gives 24.
  return canonical.size() < 7 ? 0 : NumberOrZero(canonical.substr(6));
}

// The text must already be in the layout's shape, with two-digit month and day and a two- or
// four-digit year. In code 1, "2024.03.05" has the year at 0, the month at 5, the day at 8 and the
// separators at 4 and 7.
std::optional<std::string> ShapedDateToYMD(std::string_view text) {
  if (text.size() != 8 && text.size() != 10) return std::nullopt;
  const unsigned code = LayoutCode();
  const std::size_t yearLength = text.size() - 6;
  struct Positions {
    std::size_t year, month, day, separator1, separator2;
  };
  const Positions at = code == 0   ? Positions{6, 0, 3, 2, 5}
                       : code == 1 ? Positions{0, yearLength + 1, yearLength + 4, yearLength,
                                               yearLength + 3}
                                   : Positions{6, 3, 0, 2, 5};
  const char separator = LayoutSeparator(code);
  int year = 0, month = 0, day = 0;
  if (text[at.separator1] != separator || text[at.separator2] != separator ||
      !ReadDigits(text.substr(at.year, yearLength), year) ||
      !ReadDigits(text.substr(at.month, 2), month) || !ReadDigits(text.substr(at.day, 2), day))
    return std::nullopt;
  // As IsValidDate: the date is checked with the year as typed (two digits through the window),
  // and without SET CENTURY a four-digit year keeps only its last two digits.
  const int typedYear = yearLength == 2 ? CenturyBase(year) + year : year;
  if (month < 1 || month > 12 || day < 1 || day > DaysInMonth(month, typedYear))
    return std::nullopt;
  // With the window at 1950, a typed "1999" is stored as 1999; with the window at 2000 it becomes
  // 2099.
  const int storedYear =
      yearLength == 4 && !SetCenturyFlag ? CenturyBase(year % 100) + year % 100 : typedYear;
  if (storedYear > 9999) return std::nullopt;  // a window beyond four digits
  std::string ymd(8, '0');
  WriteDigits(storedYear, 4, ymd.data());
  WriteDigits(month, 2, ymd.data() + 4);
  WriteDigits(day, 2, ymd.data() + 6);
  return ymd;
}

// Writes 6 + year length characters at text with no NUL, so text needs room for ten. Non-digit
// input returns 0 and writes nothing.
std::size_t YMDToDateText(std::string_view ymd, char* text) {
  if (ymd.size() != 8) return 0;
  // Eight digits: each byte 0x30 to 0x39, which adding 6 keeps below 0x40.
  std::uint64_t bytes = 0;
  std::memcpy(&bytes, ymd.data(), 8);
  constexpr std::uint64_t kHigh = 0xF0F0F0F0F0F0F0F0, kThrees = 0x3030303030303030;
  // '9' (0x39) plus 6 is 0x3F and keeps high nibble 3, while ':' (0x3A) plus 6 is 0x40 and fails;
  // since no byte exceeds 0x3F after the addition, no carry crosses into the next byte.
  if ((bytes & kHigh) != kThrees || ((bytes + 0x0606060606060606) & kHigh) != kThrees) return 0;
  // WriteInLayout's result, its parts of known length placed without a loop: every record
  // moved to shows its dates so.
  const unsigned code = LayoutCode();
  const PartPlaces places = PlacesInLayout(code);
  const std::size_t yearLength = SetCenturyFlag ? 4 : 2;
  // Where the part in place 0, 1 or 2 starts: after two characters and a separator each, the
  // year's further two included.
  const auto start = [&](std::size_t place) { return place * 3 + (place > places.year ? yearLength - 2 : 0); };
  const char* const digits = ymd.data();
  // A two-digit year takes the last two of the four year digits.
  std::memcpy(text + start(places.year), digits + 4 - yearLength, yearLength);
  std::memcpy(text + start(places.month), digits + 4, 2);
  std::memcpy(text + start(places.day), digits + 6, 2);
  const char separator = LayoutSeparator(code);
  // The separators stand just before the parts in places 1 and 2.
  text[start(1) - 1] = separator;
  text[start(2) - 1] = separator;
  return 6 + yearLength;
}

std::int64_t SecondsCounter() {
  timespec now{};
  // CLOCK_BOOTTIME counts from boot, including time suspended, so the value only serves to measure
  // spans; the fraction of a second is dropped.
  clock_gettime(CLOCK_BOOTTIME, &now);
  return now.tv_sec;
}

}  // namespace xbase
