/*
 * Tests the two-way conversion between a table's record buffer and a typed record. The record
 * buffer holds fixed-width field text at each field's Offset, with byte 0 marking deletion. The
 * typed record holds one flag byte, then one binary slot per field in field order. ScatterRecord
 * fills the slots from the buffer, and GatherRecord writes them back as text. LayOutTypedRecord,
 * SettledFields and ScatteredRecord let a scatter or gather skip work, and the last tests check
 * those paths against whole scatters and gathers. Date slots follow the globals SetDateCode,
 * SetCenturyFlag and CenturyWindowStart, which tests set.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "tests/xbase/ExactNumberText.h"
#include "tests/xbase/dbf/DbfTest.h"
#include "xbase/core/ovcommon.h"
#include "xbase/core/timedate.h"
#include "xbase/dbf/TypedSlots.h"
#include "xbase/dbf/ovdbflow.h"

namespace xbase {
namespace {

// One field of every type, and a field of whole numbers too wide for 32 bits.
DbfImage EveryType() {
  // N5 and M10 give 4-byte integer slots, while N8.2, F6.1 and N12 give 8-byte double slots; BIG's
  // 12 digits are the case too wide for 32 bits.
  DbfImage image;
  image.Field("NAME", 'C', 5)
      .Field("WHEN", 'D', 8)
      .Field("QTY", 'N', 5)
      .Field("PRICE", 'N', 8, 2)
      .Field("RATE", 'F', 6, 1)
      .Field("OK", 'L', 1)
      .Field("NOTES", 'M', 10)
      .Field("BIG", 'N', 12);
  return image;
}

// Indexes into FieldTable, in the order EveryType declares the fields.
enum Field { kName, kWhen, kQty, kPrice, kRate, kOk, kNotes, kBig };

class TypedRecordsTest : public DbfTest {
 protected:
  // Opens a table of EveryType() with one record of the given field bytes and reads it.
  void OpenWith(const std::string& fieldBytes) {
    DbfImage image = EveryType();
    image.Record(fieldBytes);
    // A table already open is closed first, so a loop can reopen typed.dbf with another record.
    if (area.DataFile.IsOpen()) CloseDbf(area);
    Open(area, Write("typed.dbf", image.Bytes()));
    GetDbfRecord(area, 1);
    // Filled with 0xEE so a test can see which bytes a scatter leaves alone.
    typed.assign(TypedRecordSize(area), 0xEE);
  }
  std::uint8_t* Slot(int field) {
    // Slots start after the flag byte at offset 0 and follow each other without gaps: Slot(kQty)
    // is 1 + 6 + 11 = 18.
    std::size_t at = 1;
    for (int i = 0; i < field; ++i) at += TypedSlotSize(area.FieldTable[i]);
    return typed.data() + at;
  }
  std::string Stored(int field) const {
    // The field's bytes exactly as stored in the record buffer.
    const FieldEntry& f = area.FieldTable[field];
    return std::string(area.RecordBuffer.begin() + f.Offset,
                       area.RecordBuffer.begin() + f.Offset + f.Length);
  }
  void Scatter() { ScatterRecord(area, typed); }
  void Gather() { GatherRecord(area, typed); }

  DbfTable area;
  std::vector<std::uint8_t> typed;
};

// Widths are 5, 8, 5, 8, 6, 1, 10 and 12 in field order. BIG holds 5000000000 left-aligned with
// trailing blanks, and NOTES holds memo block 17.
const std::string kSample = std::string("ab c ") + "20240315" + "   42" + "  -12.50" + "   0.5" +
                            "t" + "        17" + "5000000000  ";

TEST_F(TypedRecordsTest, SlotSizes) {
  OpenWith(kSample);
  // A text slot is a length byte plus the field width, so 5 gives 6, and a date slot is a length
  // byte plus 10 characters. Whole-number fields under 10 digits and memos take an int32, other
  // numbers and floats a double, and a logical one byte. With the flag byte, 1 + 6 + 11 + 4 + 8 +
  // 8 + 1 + 4 + 8 = 51.
  const std::uint16_t sizes[] = {6, 11, 4, 8, 8, 1, 4, 8};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(TypedSlotSize(area.FieldTable[i]), sizes[i]) << i;
  EXPECT_EQ(TypedRecordSize(area), 51u);
  EXPECT_EQ(TypedSlotSize({"N9", 'N', 9, 0, 1}), 4) << "9 digits fit 32 bits";
  EXPECT_EQ(TypedSlotSize({"N10", 'N', 10, 0, 1}), 8) << "10 digits may not";
  EXPECT_EQ(TypedSlotSize({"X", 'X', 4, 0, 1}), 0) << "other types take no room";

  DbfTable small;
  small.FieldTable = {{"A", 'C', 10, 0, 1}, {"B", 'N', 5, 0, 11}, {"C", 'L', 1, 0, 16}};
  // 1 for the flag, 11 for C10, 4 for N5 and 1 for L: 17.
  EXPECT_EQ(TypedRecordSize(small), 17u);
}

TEST_F(TypedRecordsTest, ScatterEveryType) {
  OpenWith(kSample);
  Scatter();
  // The flag byte is 0 because the record is not marked deleted.
  EXPECT_EQ(typed[0], 0);
  EXPECT_EQ(GetSlotText(Slot(kName), 5), "ab c ") << "trailing blanks kept";
  // Date code 0 without century shows the stored 20240315 as 03/15/24.
  EXPECT_EQ(GetSlotText(Slot(kWhen), 10), "03/15/24");
  EXPECT_EQ(Slot(kWhen)[9], 0) << "the rest of the slot is cleared";
  EXPECT_EQ(GetSlotInt32(Slot(kQty)), 42);
  EXPECT_EQ(GetSlotDouble(Slot(kPrice)), -12.5);
  EXPECT_EQ(GetSlotDouble(Slot(kRate)), 0.5);
  EXPECT_EQ(*Slot(kOk), 1);
  EXPECT_EQ(GetSlotInt32(Slot(kNotes)), 17);
  EXPECT_EQ(GetSlotDouble(Slot(kBig)), 5000000000.0) << "read whole";
}

TEST_F(TypedRecordsTest, ScatterOfBlankAndOddTexts) {
  // Covers a blank date, "  -5x" read as its leading -5, and "   abc  " and blank numbers read as
  // 0. It also covers '?' read as false, a blank memo read as block 0, and an 11-digit negative
  // read whole into BIG's double.
  OpenWith(std::string(5, ' ') + std::string(8, ' ') + "  -5x" + "   abc  " + "      " + "?" +
           std::string(10, ' ') + "-99999999999");
  // A '*' in the first byte marks the record deleted and scatters as flag 1.
  area.RecordBuffer[0] = '*';
  Scatter();
  EXPECT_EQ(typed[0], 1);
  EXPECT_EQ(GetSlotText(Slot(kWhen), 10), "  /  /  ") << "the blank picture";
  EXPECT_EQ(GetSlotInt32(Slot(kQty)), -5);
  EXPECT_EQ(GetSlotDouble(Slot(kPrice)), 0);
  EXPECT_EQ(GetSlotDouble(Slot(kRate)), 0);
  EXPECT_EQ(*Slot(kOk), 0) << "'?' is false";
  EXPECT_EQ(GetSlotInt32(Slot(kNotes)), 0);
  EXPECT_EQ(GetSlotDouble(Slot(kBig)), -99999999999.0);
}

// An open table's scatters follow the layout worked out once; a layout made for other sizes of
// the record buffer or the typed record is not followed.
TEST_F(TypedRecordsTest, ALayoutScattersAsTheFieldTableSays) {
  OpenWith(kSample);
  // LayOutTypedRecord works out the slots for a typed record of a given size. In 12 bytes only the
  // name slot fits, since the date slot would end at 18. A 3-byte buffer cuts NAME to 2 text bytes
  // after the flag.
  const TypedLayout layout = LayOutTypedRecord(area, typed.size());
  const TypedLayout shortLayout = LayOutTypedRecord(area, 1 + 6 + 5);
  EXPECT_EQ(shortLayout.slots.size(), 1u) << "the date slot does not fit";
  DbfTable shorter;
  shorter.FieldTable = area.FieldTable;
  shorter.RecordBuffer.assign(3, ' ');  // cut inside the first field
  const TypedLayout cutLayout = LayOutTypedRecord(shorter, typed.size());
  EXPECT_EQ(cutLayout.slots[0].textLength, 2u);
  for (const std::string& record : {kSample, std::string(5, ' ') + std::string(8, ' ') + "  -5x" + "   abc  " +
                                                 "      " + "?" + std::string(10, ' ') + "-99999999999"}) {
    OpenWith(record);
    std::vector<std::uint8_t> expected(typed.size(), 0xEE);
    ScatterRecord(area, expected);
    // Scattering the full table with any of the three layouts gives what a scatter without a
    // layout gives. The cut layout, on the 3-byte buffer it was made for, copies only the first
    // two characters.
    for (const TypedLayout* given : {&layout, &shortLayout, &cutLayout}) {
      std::vector<std::uint8_t> scattered(typed.size(), 0xEE);
      ScatterRecord(area, scattered, *given);
      EXPECT_EQ(scattered, expected) << record;
    }
    std::copy_n(area.RecordBuffer.begin(), 3, shorter.RecordBuffer.begin());
    ScatterRecord(shorter, typed, cutLayout);
    EXPECT_EQ(GetSlotText(Slot(kName), 5), record.substr(0, 2));
  }
}

TEST_F(TypedRecordsTest, LogicalTruthLetters) {
  // Only T, t, Y and y read true. The record is 32 bytes of other fields, then the letter, then 22
  // blanks for NOTES and BIG.
  for (const char c : std::string("TtYyFfNn? ")) {
    OpenWith("abcde20240315   42   12.50   0.5" + std::string(1, c) + std::string(22, ' '));
    Scatter();
    EXPECT_EQ(*Slot(kOk), std::string("TtYy").find(c) != std::string::npos) << c;
  }
}

TEST_F(TypedRecordsTest, GatherEveryType) {
  OpenWith(kSample);
  Scatter();
  // Flag 1 gathers as '*'. Numbers are rounded to their decimals and right-aligned, -0.0 loses its
  // sign, and a false logical is stored as F. "12/31/99" in code 0 becomes 19991231.
  typed[0] = 1;
  PutSlotText(Slot(kName), 5, "xy");
  PutSlotText(Slot(kWhen), 10, "12/31/99");
  PutSlotInt32(Slot(kQty), -7);
  PutSlotDouble(Slot(kPrice), 3.14159);
  PutSlotDouble(Slot(kRate), -0.0);
  *Slot(kOk) = 0;
  PutSlotInt32(Slot(kNotes), 123);
  PutSlotDouble(Slot(kBig), -2);
  Gather();
  EXPECT_EQ(area.RecordBuffer[0], '*');
  EXPECT_EQ(Stored(kName), "xy   ");
  EXPECT_EQ(Stored(kWhen), "19991231");
  EXPECT_EQ(Stored(kQty), "   -7");
  EXPECT_EQ(Stored(kPrice), "    3.14");
  EXPECT_EQ(Stored(kRate), "   0.0") << "no negative zero";
  EXPECT_EQ(Stored(kOk), "F");
  EXPECT_EQ(Stored(kNotes), "       123");
  EXPECT_EQ(Stored(kBig), "          -2");
}

TEST_F(TypedRecordsTest, NumbersWiderThanTheirFieldFillItWithStars) {
  struct Case {
    int field;
    double value;
    const char* stored;
  };
  for (const auto& c : {
           // N5 holds -9999 but not -10000, which takes six characters. 99999.994 rounds to
           // 99999.99, eight characters, while 100000 would need 100000.00, nine. NaN, infinity
           // and 1e308 also fill the field with stars, and -1234567890 needs 11 of the memo's 10
           // places.
           Case{kQty, 123456, "*****"},
           Case{kQty, -9999, "-9999"},
           Case{kQty, -10000, "*****"},
           Case{kPrice, 12.5, "   12.50"},
           Case{kPrice, 99999.994, "99999.99"},
           Case{kPrice, 100000, "********"},
           Case{kPrice, std::nan(""), "********"},
           Case{kPrice, std::numeric_limits<double>::infinity(), "********"},
           Case{kPrice, 1e308, "********"},
           Case{kNotes, -1234567890, "**********"},
       }) {
    OpenWith(kSample);
    Scatter();
    // PRICE has a double slot; QTY and NOTES have int32 slots.
    if (c.field == kPrice)
      PutSlotDouble(Slot(c.field), c.value);
    else
      PutSlotInt32(Slot(c.field), static_cast<std::int32_t>(c.value));
    Gather();
    EXPECT_EQ(Stored(c.field), c.stored) << c.field << " " << c.value;
    EXPECT_EQ(Stored(kName), "ab c ") << "the neighbour is untouched";
  }
}

TEST_F(TypedRecordsTest, TextSlotsAreCutToTheirField) {
  OpenWith(kSample);
  Scatter();
  Slot(kName)[0] = 200;  // a length beyond the room counts as the room
  std::fill_n(Slot(kName) + 1, 5, 'z');
  Gather();
  EXPECT_EQ(Stored(kName), "zzzzz");
  // An empty text gathers as all blanks.
  PutSlotText(Slot(kName), 5, "");
  Gather();
  EXPECT_EQ(Stored(kName), "     ");
}

TEST_F(TypedRecordsTest, BlankAndInvalidDatesAreStoredBlank) {
  // Empty and blank pictures with any separator, letters, month 13, February 30 and too many parts
  // all store eight blanks.
  for (const char* text : {"", "  /  /  ", "  /  /    ", "  -  -  ", "  .  .    ", "        ",
                           "ab/cd/ef", "13/01/99", "02/30/2000", "1/2/3/4"}) {
    OpenWith(kSample);
    Scatter();
    PutSlotText(Slot(kWhen), 10, text);
    Gather();
    EXPECT_EQ(Stored(kWhen), "        ") << text;
  }
}

TEST_F(TypedRecordsTest, DatesInEveryLayout) {
  struct Case {
    unsigned code;
    bool century;
    const char* shown;
    const char* typed;  // another date typed in the layout
    const char* stored;
  };
  // Each case sets the layout, shows the stored 20240315 in it and writes it back unchanged, then
  // gathers another date typed in that layout. Two-digit years go to either century: 55 becomes
  // 2055 and 99 becomes 1999. With century on, 1899 is kept as typed, and codes 5 and 8 both show
  // 15.03.2024.
  for (const auto& c : {
           Case{0, false, "03/15/24", "1/2/55", "20550102"},
           Case{1, false, "24.03.15", "99.12.31", "19991231"},
           Case{2, false, "15/03/24", "31/12/99", "19991231"},
           Case{3, false, "15-03-24", "1-2-03", "20030201"},
           Case{4, false, "15.03.24", "29.02.00", "20000229"},
           Case{5, true, "15.03.2024", "01.02.1955", "19550201"},
           Case{8, true, "15.03.2024", "31.12.2099", "20991231"},
           Case{0, true, "03/15/2024", "12/31/1899", "18991231"},
       }) {
    SCOPED_TRACE(std::to_string(c.code) + (c.century ? " century" : ""));
    SetDateCode = static_cast<std::uint8_t>(c.code);
    SetCenturyFlag = c.century;
    OpenWith(kSample);
    Scatter();
    EXPECT_EQ(GetSlotText(Slot(kWhen), 10), c.shown);
    Gather();
    EXPECT_EQ(Stored(kWhen), "20240315") << "read and written back alike";
    PutSlotText(Slot(kWhen), 10, c.typed);
    Gather();
    EXPECT_EQ(Stored(kWhen), c.stored);
  }
}

TEST_F(TypedRecordsTest, ValuesTheSlotCannotHoldSurviveWritingOtherFields) {
  // Ten memo bytes that start with a binary 5 and three zero bytes, built with an explicit length
  // so the zeros stay in the string.
  const std::string binaryBlock("\x05\0\0\0      ", 10);
  // QTY " 12ab", PRICE with six decimals where the field has two, RATE in exponent form and the
  // binary memo all scatter to values whose text would differ. While their slots are unchanged, a
  // gather keeps their stored bytes. BIG's text reads to the same value and is rewritten
  // right-aligned.
  OpenWith(std::string("ab c ") + "20240315" + " 12ab" + "1.234567" + "   1e5" + "t" + binaryBlock +
           "5000000000  ");
  Scatter();
  PutSlotText(Slot(kName), 5, "new");
  Gather();
  EXPECT_EQ(Stored(kName), "new  ");
  EXPECT_EQ(Stored(kQty), " 12ab") << "no number";
  EXPECT_EQ(Stored(kPrice), "1.234567") << "more decimals than the field has";
  EXPECT_EQ(Stored(kRate), "   1e5");
  EXPECT_EQ(Stored(kNotes), binaryBlock);
  EXPECT_EQ(Stored(kBig), "  5000000000") << "the same value";

  PutSlotDouble(Slot(kBig), 7);
  PutSlotInt32(Slot(kQty), 13);
  Gather();
  EXPECT_EQ(Stored(kBig), "           7") << "a value the caller set is written";
  EXPECT_EQ(Stored(kQty), "   13");
}

TEST_F(TypedRecordsTest, DecimalDigitsBeyondADoubleSurvive) {
  DbfImage image;
  // N20,2 takes a double slot at bytes 1 to 8, and NAME's text slot starts at 9.
  image.Field("AMOUNT", 'N', 20, 2).Field("NAME", 'C', 3);
  image.Record("12345678901234567.89abc").Record("                 .50abc");
  Open(area, Write("wide.dbf", image.Bytes()));
  GetDbfRecord(area, 1);
  typed.assign(TypedRecordSize(area), 0);
  Scatter();
  // Only NAME changes; AMOUNT's 19 significant digits, more than a double holds, survive because
  // its slot is unchanged.
  PutSlotText(typed.data() + 9, 3, "xyz");
  Gather();
  EXPECT_EQ(std::string(area.RecordBuffer.begin() + 1, area.RecordBuffer.end()),
            "12345678901234567.89xyz");

  // The second record's ".50" reads as 0.5, so the gather writes it as "0.50", right-aligned.
  GetDbfRecord(area, 2);
  Scatter();
  EXPECT_EQ(GetSlotDouble(typed.data() + 1), 0.5);
  Gather();
  EXPECT_EQ(std::string(area.RecordBuffer.begin() + 1, area.RecordBuffer.begin() + 21),
            "                0.50") << "a number the slot holds is written in the usual form";
}

// A table of one number field whose only record holds text, right-aligned; its typed record
// is scattered.
class NumberFieldTest : public TypedRecordsTest {
 protected:
  // The length must be at least text.size(), or the padding count underflows. Each call writes
  // number.dbf again and scatters its record into `typed`, with the one slot at typed.data() + 1.
  void OpenNumber(std::uint8_t length, std::uint8_t decimals, const std::string& text = "") {
    DbfImage image;
    image.Field("X", 'N', length, decimals);
    image.Record(std::string(length - text.size(), ' ') + text);
    if (area.DataFile.IsOpen()) CloseDbf(area);
    Open(area, Write("number.dbf", image.Bytes()));
    GetDbfRecord(area, 1);
    typed.assign(TypedRecordSize(area), 0);
    Scatter();
  }
  std::string StoredText() const { return Stored(0); }
};

// What std::from_chars reads at the start of a text after one '+', 0 for no finite number.
double FromChars(std::string_view text) {
  // Only one leading '+' is dropped, since from_chars accepts none: "+-5" reads -5 and "++5" reads
  // 0. Text after the number is ignored, so "12ab" reads 12; out-of-range, infinite and NaN
  // results count as 0, so "1E400" and "inf" read 0.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  double value = 0;
  const auto [end, ec] =
      std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
  return ec == std::errc() && std::isfinite(value) ? value : 0;
}

TEST_F(NumberFieldTest, NumbersAreReadAsFromCharsReadsThem) {
  for (const std::string text :
       {"123", "-123", "1.5", ".5", "-.5", "5.", "-0", "0.1", "0.3", "-0.000", "007.50",
        "123456789012345", "1234567890123456", "9007199254740993", "0.000000000000001",
        "1234567.12345678", "12345678.1234567", "0.30000000000000004", "1.7976931348623157",
        "+5", "+-5", "++5", "1e5", "1.5E2", "-2.5e-1", "1E", "1E400", "12ab", "1.2.3", "-", ".",
        "-.", "--5", "inf", "nan", "0x10",
        "4999.75", "-2147483649", "2147483648",
        // More digits than a double holds exactly: read as one integer over a power of ten,
        // they would come out a little off.
        "33792305671798.614", "7621545682469.8586", "8116764868720924.5"}) {
    SCOPED_TRACE(text);
    // Each text is read three ways. N20,5 and N20,0 both use a double slot, compared bit for bit
    // so -0 and 0 differ. Texts of up to 9 characters also go in N9,0, whose int32 slot holds the
    // value truncated toward zero.
    OpenNumber(20, 5, text);
    EXPECT_EQ(std::bit_cast<std::uint64_t>(GetSlotDouble(typed.data() + 1)),
              std::bit_cast<std::uint64_t>(FromChars(text)));
    OpenNumber(20, 0, text);
    EXPECT_EQ(std::bit_cast<std::uint64_t>(GetSlotDouble(typed.data() + 1)),
              std::bit_cast<std::uint64_t>(FromChars(text)))
        << "a field of 10 digits or more is read whole";
    if (text.size() <= 9) {
      OpenNumber(9, 0, text);
      EXPECT_EQ(GetSlotInt32(typed.data() + 1), static_cast<std::int32_t>(std::trunc(FromChars(text))));
    }
  }
}

// A number fills its field right-aligned when its text fits, to the last byte, and is all '*'
// when it is one byte wider, with and without a sign and decimals.
TEST_F(NumberFieldTest, NumbersFillTheirFieldToTheLastByteOrStars) {
  // The fixed seed repeats the same 3000 values each run: up to 15 digits, either sign, divided by
  // 10 to a power no greater than the decimals.
  std::mt19937_64 random(36);
  for (int k = 0; k < 3000; ++k) {
    const auto decimals = static_cast<std::uint8_t>(random() % 4);
    const int digits = 1 + static_cast<int>(random() % 15);
    double value = static_cast<double>(random() % static_cast<std::uint64_t>(std::pow(10.0, digits)));
    if (random() % 2 == 0) value = -value;
    value /= std::pow(10.0, random() % (decimals + 1));
    const std::string text = ExactNumberText(value, decimals);
    for (const std::size_t width : {text.size() - 1, text.size(), text.size() + 1}) {
      // Widths are tried one short of, equal to and one beyond the text. Zero, over 60, and
      // decimal fields too narrow for a digit, the point and the decimals are skipped.
      if (width == 0 || width > 60 || (decimals > 0 && width < decimals + 2u)) continue;
      SCOPED_TRACE(std::to_string(value) + " in " + std::to_string(width) + "," + std::to_string(decimals));
      OpenNumber(static_cast<std::uint8_t>(width), decimals);
      const bool doubleSlot = TypedSlotSize(area.FieldTable[0]) == 8;
      // A field narrow enough for an int32 slot cannot take a value outside that range, so such
      // values are skipped.
      if (!doubleSlot && std::fabs(value) > 2147483647) continue;
      if (doubleSlot)
        PutSlotDouble(typed.data() + 1, value);
      else
        PutSlotInt32(typed.data() + 1, static_cast<std::int32_t>(value));
      Gather();
      ASSERT_EQ(StoredText(), text.size() <= width ? std::string(width - text.size(), ' ') + text
                                                   : std::string(width, '*'));
    }
  }
}

TEST_F(NumberFieldTest, NumbersAreWrittenWithTheirExactDigitsRounded) {
  const double values[] = {0.15, 0.29, 1.005, 2.675, -0.05, -0.004, 0.5, -12.5, 1e15, 0x1p50 - 1,
                           0x1p50, 0x1p53 + 2, 123456.785, 0.1 + 0.2, 1.0 / 3, -1e-20, 5e-324,
                           99999.994, 4999.75, -0.0, 7, 1e22, 1e-7, 0.000123456789012345,
                           // Written from value * 10^4 as a whole number, these would come out
                           // a little off.
                           11089212176222.57, 104920343746372.03};
  // Each value is written into N60 at each count of decimals and compared, right-aligned, with
  // ExactNumberText's text for it.
  for (const int decimals : {1, 2, 3, 4, 5, 10, 15, 22, 23, 30}) {
    for (const double value : values) {
      SCOPED_TRACE(std::to_string(decimals) + " " + std::to_string(value));
      OpenNumber(60, static_cast<std::uint8_t>(decimals));
      PutSlotDouble(typed.data() + 1, value);
      Gather();
      const std::string written = ExactNumberText(value, decimals);
      EXPECT_EQ(StoredText(), std::string(60 - written.size(), ' ') + written);
    }
  }
  // A value that lies exactly half-way at its decimals goes away from zero, where to_chars
  // would take the even digit.
  struct Half {
    double value;
    std::uint8_t length, decimals;
    const char* stored;
  };
  // 0.25, -0.125, 99.25 and 0.625 are exact in binary, so each lies exactly half-way: 0.25 at one
  // decimal stores 0.3, and -0.125 at two stores -0.13.
  for (const Half& half : {Half{0.25, 6, 1, "   0.3"}, Half{-0.125, 8, 2, "   -0.13"},
                           Half{99.25, 5, 1, " 99.3"}, Half{0.625, 5, 2, " 0.63"}}) {
    SCOPED_TRACE(half.stored);
    OpenNumber(half.length, half.decimals);
    PutSlotDouble(typed.data() + 1, half.value);
    Gather();
    EXPECT_EQ(StoredText(), half.stored);
  }
  // Width 9 gives an int32 slot, written as std::to_string writes the value.
  for (const std::int32_t value : {0, 1, -1, 42, -99999999, 999999999}) {
    OpenNumber(9, 0);
    PutSlotInt32(typed.data() + 1, value);
    Gather();
    const std::string written = std::to_string(value);
    EXPECT_EQ(StoredText(), std::string(9 - written.size(), ' ') + written);
  }
  // Width 11 with no decimals gives a double slot, and whole values are written without a decimal
  // point.
  for (const char* written : {"6006110792", "-9999999999", "0"}) {
    OpenNumber(11, 0);
    PutSlotDouble(typed.data() + 1, std::stod(written));
    Gather();
    EXPECT_EQ(StoredText(), std::string(11 - std::strlen(written), ' ') + written);
  }
}

TEST_F(TypedRecordsTest, BlankNumbersAreGatheredAsZeroAndNoMemoAsBlanks) {
  OpenWith(kSample);
  Scatter();
  PutSlotInt32(Slot(kNotes), 0);
  Gather();
  EXPECT_EQ(Stored(kNotes), "          ") << "memo block 0 is no memo";

  // QTY, PRICE, RATE, NOTES and BIG are blank: numbers gather as 0 at their decimals, and NOTES as
  // ten blanks.
  OpenWith("ab c 20240315" + std::string(5 + 8 + 6, ' ') + "t" + std::string(22, ' '));
  Scatter();
  Gather();
  EXPECT_EQ(Stored(kQty), "    0");
  EXPECT_EQ(Stored(kPrice), "    0.00");
  EXPECT_EQ(Stored(kNotes), "          ");
}

TEST_F(TypedRecordsTest, ShortTypedRecordsLeaveOutTheSlotsBeyondTheirEnd) {
  OpenWith(kSample);
  // 12 bytes hold the flag and the name slot only. Scatter stops there and leaves the 0xEE bytes
  // past it. Gather leaves the buffer byte for byte as it was.
  std::vector<std::uint8_t> shortRecord(1 + 6 + 5, 0xEE);
  ScatterRecord(area, shortRecord);
  EXPECT_EQ(GetSlotText(shortRecord.data() + 1, 5), "ab c ");
  EXPECT_EQ(shortRecord[7], 0xEE) << "the date slot does not fit";
  const std::vector<std::uint8_t> before = area.RecordBuffer;
  GatherRecord(area, shortRecord);
  EXPECT_EQ(area.RecordBuffer, before);
}

// After a record is written only the slots that would change are scattered again: what is left
// out is byte for byte what a whole scatter makes, in every date layout.
TEST_F(TypedRecordsTest, SettledSlotsAreWhatAWholeScatterMakes) {
  // The fixed seed makes the 400 rounds per layout the same on every run.
  std::mt19937_64 random(20241213);
  const auto any = [&](std::size_t count) { return static_cast<std::size_t>(random() % count); };
  const double numbers[] = {0.0,  -0.0, 7,    -7,   42.5,  0.125, 3.14159, 1e-9, 99999, 100000,
                            1e20, -1e9, 0.1,  2.675, 1e300, std::numeric_limits<double>::quiet_NaN()};
  int settledFields = 0;
  for (const unsigned code : {0u, 1u, 2u, 3u, 4u, 5u, 8u}) {
    for (const bool century : {false, true}) {
      SCOPED_TRACE(std::to_string(code) + (century ? " century" : ""));
      SetDateCode = static_cast<std::uint8_t>(code);
      SetCenturyFlag = century;
      OpenWith(kSample);
      for (int round = 0; round < 400; ++round) {
        Scatter();
        // A date as the layout shows it, with or without the century, or no date.
        const char* const days[] = {"20240315", "19991231", "20000229", "18991231", "        "};
        std::copy_n(days[any(5)], 8, area.RecordBuffer.begin() + area.FieldTable[kWhen].Offset);
        // The date slot is scattered with a randomly picked century setting, then the layout's own
        // setting is put back, so the slot may show the date in the other form.
        SetCenturyFlag = any(2) == 0;
        Scatter();
        SetCenturyFlag = century;
        // Sometimes the date text is replaced with an invalid, empty or short date, or a byte past
        // its text is changed.
        if (any(4) == 0) PutSlotText(Slot(kWhen), 10, std::vector<const char*>{"13/45/24", "", "1/2/55"}[any(3)]);
        if (any(4) == 0) Slot(kWhen)[10] = 'x';  // a byte past the text
        const char* const names[] = {"", "xy", "abcde", "ab c "};
        PutSlotText(Slot(kName), 5, names[any(4)]);
        if (any(6) == 0) Slot(kName)[0] = 9;  // longer than its room
        PutSlotInt32(Slot(kQty), static_cast<std::int32_t>(numbers[any(12)]));
        PutSlotDouble(Slot(kPrice), numbers[any(16)]);
        PutSlotDouble(Slot(kRate), numbers[any(16)]);
        *Slot(kOk) = static_cast<std::uint8_t>(any(3));
        PutSlotInt32(Slot(kNotes), any(2) == 0 ? 0 : 123);
        PutSlotDouble(Slot(kBig), numbers[any(16)]);
        SettledFields settled;
        // GatherRecord marks in settled.Kept the fields whose slots a scatter of the new buffer
        // would leave as they are. ScatterRecord, given settled and an empty ScatteredRecord,
        // redoes only the others and must match a whole scatter.
        GatherRecord(area, typed, &settled);
        std::vector<std::uint8_t> partly = typed, whole = typed;
        ScatterRecord(area, partly, settled, ScatteredRecord{});
        ScatterRecord(area, whole);
        // The failure message shows the eight lowest bits of Kept, which bitset::to_string writes
        // last.
        ASSERT_EQ(partly, whole) << "round " << round << ", settled " << settled.Kept.to_string().substr(248);
        settledFields += static_cast<int>(settled.Kept.count());
      }
    }
  }
  SetDateCode = 0;
  SetCenturyFlag = false;
  // At least one field must have been kept over all rounds, or the partial scatter was never
  // exercised.
  EXPECT_GT(settledFields, 0);
}

// A gather that has the record of the gather before it at hand (as an append keeps it) stores
// what a gather without it stores, and scatters back to what a whole scatter makes: slots left
// as the last gather scattered them or as it took them, changed, or given texts that other
// layouts show; through changes of the date layout, century and window, and records read in
// between.
TEST_F(TypedRecordsTest, GatherOverItsOwnTextsStoresWhatAWholeGatherStores) {
  std::mt19937_64 random(20261213);
  const auto any = [&](std::size_t count) { return static_cast<std::size_t>(random() % count); };
  const double numbers[] = {0.0,  -0.0, 7,    -7,   42.5,  0.125, 3.14159, 1e-9, 99999, 100000,
                            1e20, -1e9, 0.1,  2.675, 1e300, std::numeric_limits<double>::quiet_NaN()};
  const char* const names[] = {"", "xy", "abcde", "ab c "};
  const char* const dates[] = {"03/15/24", "03/15/2024", "15.03.24", "24.03.15", "13/45/24", "", "1/2/55",
                               "  /  /  "};
  const char* const days[] = {"20240315", "19991231", "20000229", "18991231", "        ", "2024x315"};
  const int fields[] = {kName, kWhen, kQty, kPrice, kRate, kOk, kNotes, kBig};
  // The window start is saved so it can be put back at the end, along with the date code and
  // century flag.
  const std::uint16_t window = CenturyWindowStart;
  OpenWith(kSample);
  Scatter();
  ScatteredRecord before;
  std::size_t spared = 0;
  for (int round = 0; round < 4000; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    // The layout, century flag and window change now and then. A record read puts a date text in
    // the buffer that no gather stored, including the invalid 2024x315.
    if (any(40) == 0) SetDateCode = static_cast<std::uint8_t>(any(9));
    if (any(40) == 0) SetCenturyFlag = !SetCenturyFlag;
    if (any(80) == 0) CenturyWindowStart = static_cast<std::uint16_t>(1920 + any(3) * 30);
    if (any(20) == 0) {  // a record read: texts no gather stored
      std::copy_n(days[any(6)], 8, area.RecordBuffer.begin() + area.FieldTable[kWhen].Offset);
      Scatter();
    }
    if (any(3) == 0) PutSlotText(Slot(kName), 5, names[any(4)]);
    if (any(3) == 0) PutSlotText(Slot(kWhen), 10, dates[any(8)]);
    if (any(3) == 0) PutSlotInt32(Slot(kQty), static_cast<std::int32_t>(numbers[any(12)]));
    if (any(3) == 0) PutSlotDouble(Slot(kPrice), numbers[any(16)]);
    if (any(3) == 0) PutSlotDouble(Slot(kRate), numbers[any(16)]);
    if (any(3) == 0) *Slot(kOk) = static_cast<std::uint8_t>(any(3));
    if (any(3) == 0) PutSlotInt32(Slot(kNotes), any(2) == 0 ? 0 : 123);
    if (any(3) == 0) PutSlotDouble(Slot(kBig), numbers[any(16)]);
    if (any(3) == 0) typed[0] = static_cast<std::uint8_t>(any(2));
    // Some rounds copy one slot back from before.Gathered(), the typed record as the last gather
    // took it.
    if (any(3) == 0 && round > 0) {  // a slot as the last gather took it
      const int field = fields[any(8)];
      const auto at = static_cast<std::size_t>(Slot(field) - typed.data());
      std::copy_n(before.Gathered() + at, TypedSlotSize(area.FieldTable[field]), Slot(field));
    }

    // Both gathers start from the same buffer. A plain gather and a whole scatter give the
    // expected bytes and slots, then the buffer is restored for the gather that uses `before`.
    const std::vector<std::uint8_t> stored = area.RecordBuffer;
    GatherRecord(area, typed);
    const std::vector<std::uint8_t> expected = area.RecordBuffer;
    std::vector<std::uint8_t> whole = typed;
    ScatterRecord(area, whole);

    area.RecordBuffer = stored;
    SettledFields settled;
    GatherRecord(area, typed, &settled, &before);
    ASSERT_EQ(area.RecordBuffer, expected);
    // Gathering is given the typed record just gathered before ScatterRecord uses `before`. Keep
    // then stores the buffer and slots for the next round's gather.
    before.Gathering(typed);
    ScatterRecord(area, typed, settled, before);
    ASSERT_EQ(typed, whole);
    before.Keep(area, typed);
    // spared counts the fields kept or repeated; over 4000 rounds it must average more than one
    // per round.
    spared += (settled.Kept | settled.Repeated).count();
  }
  SetDateCode = 0;
  SetCenturyFlag = false;
  CenturyWindowStart = window;
  EXPECT_GT(spared, 4000u);
}

}  // namespace
}  // namespace xbase
