/*
 * Checks how the work area describes the fields of an open table and lays out its typed record:
 * each field's name, type, length, decimals and slot offset, the typed record's size, lookups by
 * name, refusals of field numbers outside the table, and the copies between the raw record and the
 * typed record.
 */
#include <gtest/gtest.h>

#include "tests/xbase/workarea/WorkAreaTest.h"
#include "xbase/core/timedate.h"

namespace xbase {
namespace {

class FieldsTest : public WorkAreaTest {
 protected:
  // Opens the catalogue table, written with its (empty) dBase III memo file.
  void UseCatalogue();
};

// ENTRY C(10), COUNT N(5,0), OK L, DAY D, PRICE N(8,2), NOTES M, RATE F(6,0)
DbfImage Catalogue() {
  DbfImage image(0x83);
  image.Field("ENTRY", 'C', 10).Field("COUNT", 'N', 5).Field("OK", 'L', 1).Field("DAY", 'D', 8);
  image.Field("PRICE", 'N', 8, 2).Field("NOTES", 'M', 10).Field("RATE", 'F', 6);
  // Fixed-width text in field order, 10+5+1+8+8+10+6 = 48 characters, so the raw record with its
  // deleted flag is 49 bytes; NOTES holds the block number 17 right-aligned in its 10 bytes.
  image.Record("crossword    42T20240229   12.50        17    -3");
  return image;
}

void FieldsTest::UseCatalogue() {
  // One 512-byte header block whose first byte gives 1 as the next free block, then a terminator
  // byte; it is written before Use opens the table that names a memo field.
  std::string memo(513, '\0');
  memo[0] = 1;
  memo[512] = 0x1A;
  Write("catalogue.dbt", memo);
  Use(Write("catalogue.dbf", Catalogue().Bytes()), nullptr, 0);
}

TEST_F(FieldsTest, CatalogueOfEveryFieldType) {
  UseCatalogue();
  struct Case {
    int n;
    std::string name;
    char type;
    int length, decimals;
    std::size_t slot;  // offset of the slot in the typed record
  };
  // Slots: flag 1, C(10) 11, N(5,0) 4, L 1, D 11, N(8,2) 8, M 4, F(6,0) 4.
  for (const Case& c : {Case{1, "ENTRY", 'C', 10, 0, 1}, Case{2, "COUNT", 'N', 5, 0, 12},
                        Case{3, "OK", 'L', 1, 0, 16}, Case{4, "DAY", 'D', 8, 0, 17},
                        Case{5, "PRICE", 'N', 8, 2, 28}, Case{6, "NOTES", 'M', 10, 0, 36},
                        Case{7, "RATE", 'F', 6, 0, 40}}) {
    EXPECT_EQ(Field(c.n), c.name);
    EXPECT_EQ(FieldType(c.n), c.type) << c.name;
    EXPECT_EQ(FieldLen(c.n), c.length) << c.name;
    EXPECT_EQ(FieldDec(c.n), c.decimals) << c.name;
    // Offsets are measured from the deleted-flag slot, which is the typed record's start; for
    // example COUNT sits at 1 + 11 = 12, after the flag and ENTRY's 11-byte slot.
    EXPECT_EQ(FieldAddress(c.n) - FieldAddress(0), static_cast<std::ptrdiff_t>(c.slot)) << c.name;
    EXPECT_EQ(FieldNo(c.name), c.n);
  }
  EXPECT_EQ(FieldCount(), 7);
  // 44 is the sum of the slots: 1+11+4+1+11+8+4+4.
  EXPECT_EQ(WorkArea(1)->TypedBufferSize, 44);
  EXPECT_EQ(FieldAddress(0), WorkArea(1)->TypedBuffer);
  EXPECT_EQ(Text("ENTRY"), "crossword");
  EXPECT_EQ(Text("COUNT"), "42");
  // The typed number gives 12.5 for the stored "   12.50", without padding or trailing zero.
  EXPECT_EQ(Text("PRICE"), "12.5");
  EXPECT_EQ(Text("NOTES"), "17");
  EXPECT_EQ(Text("RATE"), "-3");
}

TEST_F(FieldsTest, TypedRecordOfTextNumberAndLogical) {
  DbfImage image;
  image.Field("ENTRY", 'C', 10).Field("N", 'N', 5).Field("L", 'L', 1);
  Use(Write("small.dbf", image.Bytes()), nullptr, 0);
  EXPECT_EQ(WorkArea(1)->TypedBufferSize, 1 + 11 + 4 + 1);
}

TEST_F(FieldsTest, WholeNumbersBeyond32BitsAreReadWhole) {
  DbfImage image;
  image.Field("PHONE", 'N', 11).Field("WIDE", 'N', 10).Field("SMALL", 'N', 9);
  // Each value fills its field width exactly; WIDE's 9999999999 is above 4294967295, so no 32-bit
  // integer could hold it.
  image.Record(std::string(" 6006110792") + "9999999999" + "-99999999");
  Use(Write("numbers.dbf", image.Bytes()) + " EXCLUSIVE", nullptr, 0);
  EXPECT_EQ(Text("PHONE"), "6006110792");
  EXPECT_EQ(Text("WIDE"), "9999999999");
  EXPECT_EQ(Text("SMALL"), "-99999999");
  // Written back unchanged, and a new value whole.
  SetTypedFieldText(FieldNo("PHONE"), "6006110793");
  Replace();
  // Going to record 1 loads it into the typed record again, so the checks see what Replace wrote.
  Go(1);
  EXPECT_EQ(Text("PHONE"), "6006110793");
  EXPECT_EQ(Text("WIDE"), "9999999999");
}

TEST_F(FieldsTest, FieldNoMatchesTheStoredName) {
  UseCatalogue();
  struct Case {
    std::string name;
    int n;
  };
  // Names compare without case and after trailing spaces are cut; a leading space is kept, and
  // "ENTRYXXXXXY" fails because its first ten characters are not ENTRY.
  for (const Case& c : {Case{"entry  ", 1}, Case{"Entry", 1}, Case{"ENTRYXXXXXY", 0},
                        Case{"  ENTRY", 0}, Case{"price", 5}, Case{"", 0}, Case{"MISSING", 0}}) {
    EXPECT_EQ(FieldNo(c.name), c.n) << "'" << c.name << "'";
    EXPECT_EQ(ErrorCode, 0) << "an unknown name is no error";
  }
  // Eleven characters match the field named by the first ten.
  DbfImage image;
  image.Field("ABCDEFGHIJ", 'C', 2);
  // Area 2 leaves the catalogue open in area 1 while the long name is tried.
  Select(2);
  Use(Write("long.dbf", image.Bytes()), nullptr, 0);
  EXPECT_EQ(FieldNo("abcdefghijk"), 1);
}

TEST_F(FieldsTest, DateLengthFollowsSetCentury) {
  UseCatalogue();
  EXPECT_EQ(FieldLen(4), 8);
  // The length reported for the date field follows the flag, 8 without it and 10 with it.
  SetCenturyFlag = true;
  EXPECT_EQ(FieldLen(4), 10);
}

TEST_F(FieldsTest, FieldNumbersOutsideTheTable) {
  UseCatalogue();
  QuietErrors();
  struct Case {
    std::function<bool()> call;  // true when the neutral value came back
    std::string message;
  };
  // Field numbers run 1..7 here, so 0, -1 and 8 are outside; FieldAddress takes 0 for the deleted
  // flag, so only 8 is tried for it.
  for (const Case& c : {Case{[] { return FieldType(0) == '\0'; }, "Invalid field number. [FieldType(0)]"},
                        Case{[] { return FieldLen(8) == 0; }, "Invalid field number. [FieldLen(8)]"},
                        Case{[] { return FieldDec(-1) == 0; }, "Invalid field number. [FieldDec(-1)]"},
                        Case{[] { return FieldAddress(8) == nullptr; },
                             "Invalid field number. [FieldAddress(8)]"},
                        Case{[] { return Field(0).empty(); }, "Invalid field number. [Field(0)]"}}) {
    // Reset so that each case proves its own call set 220.
    ErrorCode = 0;
    EXPECT_TRUE(c.call()) << c.message;
    EXPECT_EQ(ErrorCode, 220) << c.message;
    EXPECT_EQ(LastErrorMessage, c.message);
  }
}

TEST_F(FieldsTest, ClearRecordBlanksEverySlot) {
  UseCatalogue();
  ClearRecord();
  EXPECT_EQ(WorkArea(1)->RecordBuffer, std::vector<std::uint8_t>(49, ' '));
  EXPECT_EQ(Text("ENTRY"), "");
  // A blank date shows the blank picture of the current date format, not an empty string.
  EXPECT_EQ(TypedFieldText(FieldNo("DAY")), BlankDatePicture(SetDateCode));
  EXPECT_EQ(Text("COUNT"), "0");
  EXPECT_EQ(Text("OK"), "F");
  EXPECT_EQ(FieldAddress(0)[0], 0) << "not deleted";
}

TEST_F(FieldsTest, GatherAndScatterGoThroughTheTypedRecord) {
  UseCatalogue();
  Set("ENTRY", "puzzle");
  Set("PRICE", "7.25");
  GatherCurrent();
  const auto& raw = WorkArea(1)->RecordBuffer;
  EXPECT_EQ(std::string(raw.begin() + 1, raw.begin() + 11), "puzzle    ");
  // ENTRY's raw bytes start after the flag, padded to 10; PRICE starts at 1+10+5+1+8 = 25 and is
  // right-aligned in its 8 bytes.
  EXPECT_EQ(std::string(raw.begin() + 25, raw.begin() + 33), "    7.25");
  Set("ENTRY", "changed");
  // Copies the raw record back over the typed record, so the unsaved "changed" is undone.
  ScatterCurrent();
  EXPECT_EQ(Text("ENTRY"), "puzzle");
}

}  // namespace
}  // namespace xbase
