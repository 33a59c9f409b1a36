/*
 * Tests the date routines against three process-wide settings: SetDateCode picks a layout,
 * SetCenturyFlag picks two- or four-digit years, and CenturyWindowStart decides the century of a
 * two-digit year. The tests cover several conversions: displayed text to and from the canonical
 * MM/dd form, validation that rewrites text in place, and the stored YYYYMMDD form.
 * ShapedDateToYMD and YMDToDateText are checked case by case against the slower general routines,
 * which act as the reference. Day and month names are compared with their iconv encoding in each
 * layout's code page.
 */
#include "xbase/core/timedate.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <chrono>
#include <cstdio>
#include <optional>
#include <string>

#include "tests/xbase/LibraryTest.h"

namespace xbase {
namespace {

// Layout, century flag and window are what every date routine depends on.
class DatesTest : public LibraryTest {
 protected:
  // Sets all three settings together, so a case never inherits them from an earlier one. The
  // default window 1956 sends yy 56..99 to the 1900s and 00..55 to the 2000s.
  void Use(unsigned code, bool century = false, std::uint16_t windowStart = 1956) {
    SetDateCode = static_cast<std::uint8_t>(code);
    SetCenturyFlag = century;
    CenturyWindowStart = windowStart;
  }
};

// Codes 9 and 12 are outside 0..8, so they fall back to layout 0. The year part of the format
// follows the century flag, as codes 2 and 8 show.
TEST_F(DatesTest, SetDateFormatSetsLayoutAndShortFormat) {
  struct Case {
    unsigned code;
    bool century;
    std::uint8_t selected;
    const char* format;
    char separator;
  };
  for (const auto& c : {
           Case{0, false, 0, "MM/dd/yy", '/'},
           Case{1, false, 1, "yy.MM.dd", '.'},
           Case{2, true, 2, "dd/MM/yyyy", '/'},
           Case{3, false, 3, "dd-MM-yy", '-'},
           Case{4, false, 4, "dd.MM.yy", '.'},
           Case{8, true, 8, "dd.MM.yyyy", '.'},
           Case{9, false, 0, "MM/dd/yy", '/'},
           Case{12, false, 0, "MM/dd/yy", '/'},
       }) {
    // Starts from code 5 so a fallback case cannot pass on a stale code: code 9 must actually
    // overwrite 5 with 0.
    SetDateCode = 5;
    // Set before SetDateFormat because the format it builds takes yy or yyyy from this flag.
    SetCenturyFlag = c.century;
    SetDateFormat(c.code);
    EXPECT_EQ(SetDateCode, c.selected) << c.code;
    EXPECT_EQ(ShortDateFormat, c.format) << c.code;
    EXPECT_EQ(DateSeparator, c.separator) << c.code;
  }
}

// Two-digit pictures are 8 characters and four-digit ones 10. Code 1 puts the year first, so its
// extra two spaces lead the picture. Codes 4 to 8 share the dd.MM picture.
TEST_F(DatesTest, BlankPictures) {
  const char* twoDigit[] = {"  /  /  ", "  .  .  ", "  /  /  ", "  -  -  ", "  .  .  ",
                            "  .  .  ", "  .  .  ", "  .  .  ", "  .  .  "};
  const char* fourDigit[] = {"  /  /    ", "    .  .  ", "  /  /    ", "  -  -    ",
                             "  .  .    ", "  .  .    ", "  .  .    ", "  .  .    ",
                             "  .  .    "};
  for (unsigned code = 0; code <= 8; ++code) {
    SetCenturyFlag = false;
    EXPECT_EQ(BlankDatePicture(code), twoDigit[code]) << code;
    SetCenturyFlag = true;
    EXPECT_EQ(BlankDatePicture(code), fourDigit[code]) << code;
  }
}

// Reorders the parts to month/day/year with '/' and pads each part to two digits. With the century
// flag, a two-digit year is widened through the window: "55" becomes 2055 and "56" becomes 1956. A
// four-digit year stays as written even without the flag. A missing year becomes "00", a longer
// part is cut to four characters, and an embedded NUL ends the text.
TEST_F(DatesTest, DisplayedToCanonical) {
  struct Case {
    unsigned code;
    bool century;
    std::string displayed;
    const char* canonical;
  };
  for (const auto& c : {
           Case{2, false, "31/12/99", "12/31/99"},
           Case{1, false, "99.12.31", "12/31/99"},
           Case{0, true, "1/2/55", "01/02/2055"},
           Case{0, true, "1/2/56", "01/02/1956"},
           Case{3, false, "31-12-99", "12/31/99"},
           Case{5, false, "31.12.1999", "12/31/1999"},
           Case{5, true, "31.12.99", "12/31/1999"},
           Case{0, false, " 1 / 2 / 3 ", "01/02/03"},
           Case{0, false, "12-31-99", "12/31/99"},  // any of the three separators
           Case{0, false, "1/2", "01/02/00"},
           Case{0, false, "01/02/20001", "01/02/2000"},  // parts keep four characters
           Case{0, false, std::string("12/31/99\0/7", 11), "12/31/99"},
           Case{5, false, "  .  .  ", "  /  /  "},
           Case{5, true, "  .  .  ", "  /  /    "},
           Case{0, false, "311299", "311299"},  // no separator: unchanged
       }) {
    Use(c.code, c.century);
    std::string text = c.displayed;
    DateTextToCanonical(text);
    EXPECT_EQ(text, c.canonical) << c.code << " " << c.displayed;
  }
}

// The reverse direction. With the century flag, "1/2/3" in layout 1 gives "2003.01.02", because 3
// is below 56. Blank pictures only swap separators and placement.
TEST_F(DatesTest, CanonicalToDisplayed) {
  struct Case {
    unsigned code;
    bool century;
    const char* canonical;
    const char* displayed;
  };
  for (const auto& c : {
           Case{0, false, "12/31/99", "12/31/99"},
           Case{1, false, "12/31/99", "99.12.31"},
           Case{2, false, "12/31/99", "31/12/99"},
           Case{3, false, "12/31/99", "31-12-99"},
           Case{4, false, "12/31/99", "31.12.99"},
           Case{8, false, "12/31/99", "31.12.99"},
           Case{2, true, "12/31/99", "31/12/1999"},
           Case{1, true, "1/2/3", "2003.01.02"},
           Case{3, false, "  /  /  ", "  -  -  "},
           Case{1, true, "  /  /    ", "    .  .  "},
       }) {
    Use(c.code, c.century);
    std::string text = c.canonical;
    CanonicalToDateText(text);
    EXPECT_EQ(text, c.displayed) << c.code << " " << c.canonical;
  }
}

// IsValidDate rewrites a valid text into its layout's padded form; yyyy is cut to yy when the
// century flag is off. Leap days depend on the window: "02/29/00" is valid under 1956 (the year
// 2000) but invalid under 1900 (1900 has no Feb 29). A blank picture counts as valid.
TEST_F(DatesTest, Validity) {
  struct Case {
    unsigned code;
    bool century;
    std::uint16_t window;
    const char* input;
    std::optional<std::string> normalised;  // nothing: invalid
  };
  for (const auto& c : {
           Case{0, false, 1956, "02/29/2000", "02/29/00"},
           Case{0, true, 1956, "02/29/2000", "02/29/2000"},
           Case{0, false, 1956, "02/29/1900", std::nullopt},
           Case{0, false, 1956, "04/31/99", std::nullopt},
           Case{0, false, 1956, "13/01/99", std::nullopt},
           Case{0, false, 1956, "00/10/99", std::nullopt},
           Case{0, false, 1956, "10/00/99", std::nullopt},
           Case{0, false, 1956, "01/32/99", std::nullopt},
           Case{0, false, 1956, "02/30/96", std::nullopt},
           Case{0, false, 1956, " 2/29/96 ", "02/29/96"},
           Case{0, false, 1956, "02/29/00", "02/29/00"},       // 2000
           Case{0, false, 1900, "02/29/00", std::nullopt},     // 1900
           Case{0, true, 1956, "2/29/96", "02/29/1996"},
           Case{0, false, 1956, "01/02/123", std::nullopt},
           Case{0, false, 1956, "ab/cd/ef", std::nullopt},
           Case{0, false, 1956, "+1/02/99", std::nullopt},
           Case{0, false, 1956, "", std::nullopt},
           Case{0, false, 1956, "  /  /  ", "  /  /  "},
           Case{2, false, 1956, "29/2/2000", "29/02/00"},
           Case{5, false, 1956, "1.3.99", "01.03.99"},
           Case{5, false, 1956, "  .  .  ", "  .  .  "},
           Case{1, true, 1956, "99.12.31", "1999.12.31"},
           Case{3, false, 1956, "31-04-99", std::nullopt},
       }) {
    Use(c.code, c.century, c.window);
    std::string text = c.input;
    const bool valid = IsValidDate(text);
    EXPECT_EQ(valid, c.normalised.has_value()) << c.code << " " << c.input;
    // value_or(input) checks that a rejected text is left exactly as it was given.
    EXPECT_EQ(text, c.normalised.value_or(c.input)) << c.code << " " << c.input;
  }
}

// Gregorian rule: years divisible by 4 are leap, except century years not divisible by 400 (1900
// and 2100 are not, 1600 and 2000 are).
TEST_F(DatesTest, LeapYears) {
  for (int year : {2000, 1996, 2024, 1600, 4}) EXPECT_TRUE(IsLeapYear(year)) << year;
  for (int year : {1900, 1999, 2100, 2023, 1}) EXPECT_FALSE(IsLeapYear(year)) << year;
}

// A yy at or above the window's last two digits takes the window's own century; below it, the next
// one. With window 1956, 56 gives 1900 and 55 gives 2000. With window 2000 every yy is at or above
// 0, so all give 2000. CenturyOf returns just the century digits, such as "19".
TEST_F(DatesTest, CenturyWindow) {
  struct Case {
    std::uint16_t window;
    int yy;
    int base;
  };
  for (const auto& c : {Case{1956, 55, 2000}, Case{1956, 56, 1900}, Case{1956, 99, 1900},
                        Case{1956, 0, 2000}, Case{2000, 0, 2000}, Case{2000, 99, 2000},
                        Case{1955, 54, 2000}, Case{1955, 55, 1900}}) {
    CenturyWindowStart = c.window;
    EXPECT_EQ(CenturyBase(c.yy), c.base) << c.window << " " << c.yy;
    EXPECT_EQ(CenturyOf(c.yy), std::to_string(c.base / 100)) << c.window << " " << c.yy;
  }
}

// Without the century flag, text passes through unchanged. With it, two digits go through the
// window ("12" becomes 2012), and other lengths are zero-padded to four ("5" becomes "0005").
TEST_F(DatesTest, ExpandYear) {
  Use(0, false);
  EXPECT_EQ(ExpandYear("99"), "99");
  EXPECT_EQ(ExpandYear("5"), "5");
  Use(0, true);
  EXPECT_EQ(ExpandYear("99"), "1999");
  EXPECT_EQ(ExpandYear("12"), "2012");
  EXPECT_EQ(ExpandYear("5"), "0005");
  EXPECT_EQ(ExpandYear("123"), "0123");
  EXPECT_EQ(ExpandYear("2024"), "2024");
}

// Four-digit canonical text for a chrono date, so the whole proleptic Gregorian range can be fed
// to DayOfWeekNo.
std::string Canonical4(std::chrono::year_month_day ymd) {
  char text[16];
  std::snprintf(text, sizeof text, "%02u/%02u/%04d", static_cast<unsigned>(ymd.month()),
                static_cast<unsigned>(ymd.day()), static_cast<int>(ymd.year()));
  return text;
}

TEST_F(DatesTest, DayOfWeekAgreesWithTheCalendar) {
  using namespace std::chrono;
  Use(0, true);
  // Numbering runs 1 for Sunday to 7 for Saturday. 1 January 2000 was a Saturday, giving 7; 1
  // January of year 1 falls on a Monday, giving 2.
  EXPECT_EQ(DayOfWeekNo("01/01/2000"), 7);
  EXPECT_EQ(DayOfWeekNo("01/01/0001"), 2);
  // 1900 has no Feb 29, so these two dates are consecutive; % 7 + 1 wraps Saturday (7) round to
  // Sunday (1).
  EXPECT_EQ(DayOfWeekNo("03/01/1900"), DayOfWeekNo("02/28/1900") % 7 + 1);
  // Every 13th day from the year 1 to 2400, which passes every month and weekday.
  for (sys_days d = sys_days{year{1} / January / 1}; d < sys_days{year{2400} / January / 1};
       d += days{13}) {
    const year_month_day ymd{d};
    // c_encoding counts Sunday as 0, hence +1. A step of 13 is coprime with 7 and reaches every
    // month. ASSERT stops at the first mismatch rather than reporting thousands.
    ASSERT_EQ(DayOfWeekNo(Canonical4(ymd)), static_cast<int>(weekday{d}.c_encoding()) + 1)
        << Canonical4(ymd);
  }
  Use(2, false);
  // In layout 2 without century, "00" becomes 2000 through window 1956. Feb 29 2000 was a Tuesday,
  // giving 3.
  EXPECT_EQ(DayOfWeekNo("29/02/00"), 3);  // 2000 through the window
  EXPECT_EQ(DayOfWeekNo("29/02/2000"), 3);
}

TEST_F(DatesTest, StoredForm) {
  struct Case {
    unsigned code;
    bool century;
    const char* displayed;
    const char* stored;
  };
  for (const auto& c : {
           // DateToYMDString gives year, month and day as eight digits, with two-digit years
           // widened through the window. Blank pictures store as eight spaces.
           Case{0, false, "12/31/99", "19991231"},
           Case{0, false, "01/02/03", "20030102"},
           Case{2, false, "31/12/2024", "20241231"},
           Case{5, true, "01.02.2003", "20030201"},
           Case{1, false, "99.12.31", "19991231"},
           Case{0, false, "  /  /  ", "        "},
           Case{5, true, "  .  .    ", "        "},
       }) {
    Use(c.code, c.century);
    EXPECT_EQ(DateToYMDString(c.displayed), c.stored) << c.code << " " << c.displayed;
  }
}

// What the general routines make of a date text for a table field.
std::string GeneralStoredForm(std::string text) {
  // Takes the text by value because IsValidDate normalises it in place. Rejected dates store as
  // blanks.
  return IsValidDate(text) ? DateToYMDString(text) : std::string(8, ' ');
}

// The fields may hold impossible dates, such as month 13 or Feb 30, on purpose.
struct CalendarDay {
  int year, month, day;
};

// A date written in the order of a layout: year first for code 1, month first for code 0 (and
// the codes above 8), day first for the others.
std::string InOrder(unsigned code, CalendarDay date, int yearDigits, char separator) {
  char year[8], month[4], day[4];
  // The modulo keeps the year within the requested width, and %0*d pads it: 2024 with two digits
  // gives "24", and year 0 gives "00" or "0000".
  std::snprintf(year, sizeof year, "%0*d", yearDigits, date.year % (yearDigits == 2 ? 100 : 10000));
  // The modulo keeps month and day within two characters, so the 4-byte buffers always fit.
  std::snprintf(month, sizeof month, "%02d", date.month % 100);
  std::snprintf(day, sizeof day, "%02d", date.day % 100);
  const std::string s(1, separator);
  if (code == 1) return year + s + month + s + day;
  if (code == 0 || code > 8) return month + s + day + s + year;
  return day + s + month + s + year;
}

TEST_F(DatesTest, ShapedDatesAreStoredAsTheGeneralRoutinesStoreThem) {
  const CalendarDay days[] = {
      {2024, 3, 15}, {1999, 12, 31}, {2000, 2, 29}, {1900, 2, 29}, {2100, 2, 29},  {1996, 2, 29},
      {2023, 2, 29}, {2024, 4, 31},  {2024, 13, 1}, {2024, 0, 10}, {2024, 10, 0},  {2024, 1, 32},
      {1955, 1, 2},  {1956, 1, 2},   {0, 1, 1},     {2000, 1, 1},  {9999, 12, 31}, {1899, 12, 31}};
  for (unsigned code = 0; code <= 9; ++code) {
    SetDateFormat(code);
    // DateSeparator comes only from SetDateFormat. Use sets the code alone, so the layout's
    // separator stays in force through the inner loops; code 9 gives '/'.
    const char ownSeparator = DateSeparator;
    for (const bool century : {false, true}) {
      // The last two windows put two-digit years below 1000 and beyond four digits.
      for (const std::uint16_t window : {1956, 1900, 2000, 1901, 50, 9950}) {
        Use(code, century, window);
        for (const CalendarDay& date : days) {
          for (const int yearDigits : {2, 4}) {
            for (const char separator : {'/', '-', '.'}) {
              const std::string text = InOrder(code, date, yearDigits, separator);
              // Attaches the layout, flag, window and text to every failure inside this iteration.
              SCOPED_TRACE(std::to_string(code) + (century ? " century " : " ") +
                           std::to_string(window) + " " + text);
              const std::string expected = GeneralStoredForm(text);
              const auto stored = ShapedDateToYMD(text);
              // Valid dates in their layout's own shape take the quick way, unless the window
              // makes their years longer than four digits.
              if (separator != ownSeparator || expected == "        ") {
                EXPECT_FALSE(stored);
              } else if (window != 9950) {
                EXPECT_EQ(stored, expected);
              } else if (stored) {
                EXPECT_EQ(*stored, expected);
              }
            }
          }
        }
      }
    }
  }
}

// ShapedDateToYMD must decline every text that is not exactly in shape. This includes unpadded or
// space-padded parts, wrong year lengths, signs, mixed or doubled separators, blank pictures and
// embedded NULs, under every layout and either century setting.
TEST_F(DatesTest, OtherDateTextsAreLeftToTheGeneralRoutines) {
  const std::string texts[] = {
      "",           "5/17/24",    " 5/17/24",   "05/17/24 ",  "05/17/2",    "05/17/123",
      "05/17/12345", "0a/17/24",  "05//17/24",  "05/17-24",   "+5/17/24",   "-5/17/24",
      "05/17/-4",   "05 17 24",   "  /  /  ",   "  /  /    ", "5/17/2024",  "05/17/24/",
      "ab/cd/ef",   "2024/05/17", "05.17-2024", std::string("05/17/2\0", 8),
      std::string("05/1\0/24", 8)};
  for (unsigned code = 0; code <= 9; ++code) {
    for (const bool century : {false, true}) {
      Use(code, century);
      for (const std::string& text : texts)
        EXPECT_FALSE(ShapedDateToYMD(text)) << code << (century ? " century " : " ") << text;
    }
  }
}

// YMDToDateText must show stored digits exactly as the canonical-to-display route shows them. This
// includes impossible values such as 00000000 and month 13, which are converted digit for digit.
TEST_F(DatesTest, StoredDatesOfDigitsShowAsTheGeneralRoutinesShowThem) {
  using namespace std::string_literals;
  for (unsigned code = 0; code <= 9; ++code) {
    for (const bool century : {false, true}) {
      Use(code, century);
      for (const std::string stored :
           {"20240315", "19991231", "00000000", "99999999", "20241399", "00010101"}) {
        // Builds canonical MM/dd text from the stored digits, taking yyyy or yy by the century
        // flag.
        std::string shown = stored.substr(4, 2) + "/" + stored.substr(6, 2) + "/" +
                            (century ? stored.substr(0, 4) : stored.substr(2, 2));
        CanonicalToDateText(shown);
        // Ten bytes hold the longest displayed form, such as "dd/MM/yyyy", with no terminator.
        char text[10];
        const std::size_t length = YMDToDateText(stored, text);
        EXPECT_EQ(std::string(text, length), shown) << code << (century ? " century " : " ") << stored;
      }
      // Any wrong length, space, sign or non-digit byte makes YMDToDateText return 0.
      for (const std::string& other : {"        "s, "2024031"s, "202403150"s, "2024 315"s,
                                      "2024-3-1"s, "+0240315"s, "-0240315"s, "2024031\0"s,
                                      // bytes next to the digits' range, and digits' low halves
                                      "2024031:"s, "/0240315"s, "2024\xB3" "15"s, "20240\x7F" "15"s}) {
        char text[10];
        EXPECT_EQ(YMDToDateText(other, text), 0u) << code << " " << other;
      }
    }
  }
}

// The names as Unicode converted by the C library's own code page tables.
std::string Encode(const char* utf8, const char* codePage) {
  // Returns an empty string when no converter exists or the conversion fails; the name tests treat
  // that as a skip.
  iconv_t cd = iconv_open(codePage, "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1)) return {};
  std::string in(utf8), out(64, '\0');
  char* inPtr = in.data();
  char* outPtr = out.data();
  std::size_t inLeft = in.size(), outLeft = out.size();
  const bool ok = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) != static_cast<std::size_t>(-1);
  iconv_close(cd);
  if (!ok) return {};
  // Keeps only the bytes iconv wrote. outLeft is what remains of the 64-byte buffer.
  out.resize(out.size() - outLeft);
  return out;
}

std::string Padded(std::string name, std::size_t width) {
  // resize pads with trailing spaces to the layout's fixed width.
  name.resize(width, ' ');
  return name;
}

TEST_F(DatesTest, DayNamesInEveryLayout) {
  struct Case {
    unsigned code;
    const char* displayed;  // a Wednesday in the layout
    const char* name;       // UTF-8
    const char* codePage;
    std::size_t width;
  };
  for (const auto& c : {
           // Each date is a Wednesday in its layout: 5 January 2000 through window 1956.
           Case{0, "01/05/00", "Wednesday", "ASCII", 9},
           Case{1, "00.01.05", "Wednesday", "ASCII", 9},
           Case{2, "05/01/00", "Wednesday", "ASCII", 9},
           Case{3, "05-01-00", "Mercoledi", "ASCII", 9},
           Case{4, "05.01.00", "Mercredi", "ASCII", 8},
           Case{5, "05.01.00", "Mittwoch", "ASCII", 10},
           Case{6, "05.01.00", "Miercoles", "ASCII", 9},
           Case{7, "05.01.00", "Mercredi", "ASCII", 8},
           Case{8, "05.01.00", "Среда", "IBM866", 11},
           Case{8, "03.01.00", "Понедельник", "IBM866", 11},
           Case{5, "01.01.70", "Donnerstag", "ASCII", 10},
       }) {
    Use(c.code);
    const std::string expected = Encode(c.name, c.codePage);
    // Skips the rest of the test when the platform lacks this code page.
    if (expected.empty()) GTEST_SKIP() << "no " << c.codePage << " converter";
    EXPECT_EQ(DayName(c.displayed), Padded(expected, c.width)) << c.code << " " << c.displayed;
  }
}

TEST_F(DatesTest, MonthNamesInEveryLayout) {
  struct Case {
    unsigned code;
    const char* displayed;
    const char* name;  // UTF-8
    const char* codePage;
    std::size_t width;
  };
  for (const auto& c : {
           Case{0, "12/01/99", "December", "ASCII", 9},
           Case{1, "99.09.01", "September", "ASCII", 9},
           Case{3, "01-09-99", "Settembre", "ASCII", 9},
           Case{4, "01.02.99", "Février", "IBM850", 9},
           Case{4, "01.08.99", "Août", "IBM850", 9},
           Case{7, "01.12.99", "Décembre", "IBM850", 9},
           Case{5, "01.03.99", "März", "IBM850", 9},
           Case{6, "01.09.99", "Septiembre", "ASCII", 10},
           Case{8, "01.09.99", "Сентябрь", "IBM866", 8},
           Case{8, "01.05.99", "Май", "IBM866", 8},
       }) {
    Use(c.code);
    const std::string expected = Encode(c.name, c.codePage);
    if (expected.empty()) GTEST_SKIP() << "no " << c.codePage << " converter";
    EXPECT_EQ(MonthName(c.displayed), Padded(expected, c.width)) << c.code << " " << c.displayed;
  }
}

// The first days of 2024's twelve months fall on all seven weekdays, so every day name and every
// month name is measured. Month names must also start with a letter.
TEST_F(DatesTest, EveryNameHasItsLayoutsWidth) {
  const std::size_t dayWidth[] = {9, 9, 9, 9, 8, 10, 9, 8, 11};
  const std::size_t monthWidth[] = {9, 9, 9, 9, 9, 9, 10, 9, 8};
  for (unsigned code = 0; code <= 8; ++code) {
    for (int month = 1; month <= 12; ++month) {
      char date_text[9];
      std::snprintf(date_text, sizeof date_text, "%02d/01/24", month);
      std::string date = date_text;
      Use(code);
      // Use comes first so CanonicalToDateText writes this layout's shape.
      CanonicalToDateText(date);
      EXPECT_EQ(MonthName(date).size(), monthWidth[code]) << code << " " << date;
      EXPECT_NE(MonthName(date).front(), ' ') << code << " " << date;
      EXPECT_EQ(DayName(date).size(), dayWidth[code]) << code << " " << date;
    }
  }
}

TEST_F(DatesTest, BlankAndInvalidDatesGiveBlankNames) {
  for (unsigned code : {0u, 5u, 8u}) {
    Use(code);
    // Blank results are 10 and 9 spaces in every layout, which is not always the layout's own
    // width (code 0 names days in 9).
    EXPECT_EQ(DayName(BlankDatePicture(code)), std::string(10, ' ')) << code;
    EXPECT_EQ(MonthName(BlankDatePicture(code)), std::string(9, ' ')) << code;
    EXPECT_EQ(DayName(""), std::string(10, ' ')) << code;
  }
  Use(0);
  for (const char* invalid : {"13/01/99", "00/01/99", "ab/01/99", "99/01/99"})
    EXPECT_EQ(MonthName(invalid), std::string(9, ' ')) << invalid;
}

// Parts are read in layout order. Years come back as written, with no window (99 and 3).
// Non-digits and blanks give 0.
TEST_F(DatesTest, DateParts) {
  struct Case {
    unsigned code;
    const char* displayed;
    int month, day, year;
  };
  for (const auto& c : {
           Case{2, "31/12/99", 12, 31, 99},
           Case{1, "2024.02.29", 2, 29, 2024},
           Case{0, "1/2/3", 1, 2, 3},
           Case{0, "ab/cd/ef", 0, 0, 0},
           Case{0, "  /  /  ", 0, 0, 0},
       }) {
    Use(c.code);
    EXPECT_EQ(DateMonth(c.displayed), c.month) << c.displayed;
    EXPECT_EQ(DateDay(c.displayed), c.day) << c.displayed;
    EXPECT_EQ(DateYear(c.displayed), c.year) << c.displayed;
  }
}

// Two readings in a row must not decrease, and the first must be positive.
TEST(TimeDateTest, SecondsCounterNeverGoesBack) {
  const auto first = SecondsCounter();
  EXPECT_GE(SecondsCounter(), first);
  EXPECT_GT(first, 0);
}

}  // namespace
}  // namespace xbase
