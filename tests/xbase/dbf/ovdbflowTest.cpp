/*
 * Tests for opening, validating, flushing and closing dBASE-style tables through DbfTable work
 * areas, using DbfImage to build table bytes and DbfTest helpers to write, read and track files.
 * Open must fill the header fields, the field table and the record buffer, or else refuse with an
 * error code and message and leave the area closed with no descriptor held. Flush and close
 * rewrite only the date and count bytes of the header, and add one end byte when the table grew.
 * The shared-table tests open the same file twice to check that counts and end bytes respect
 * records another open appended.
 */
#include "xbase/dbf/ovdbflow.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/xbase/SyncLog.h"
#include "tests/xbase/dbf/DbfTest.h"
#include "xbase/core/ovcommon.h"
#include "xbase/core/timedate.h"

namespace xbase {
namespace {

namespace fs = std::filesystem;

DbfImage Clues() {
  DbfImage image;
  image.Field("ENTRY", 'C', 10).Field("MORE", 'L', 1).Field("CLUE1", 'C', 20);
  image.Record("CROSSWORD F" + std::string(20, 'a'));
  image.Record("PUZZLE    T" + std::string(20, 'b'), true);
  return image;
}

// Gives today in the eight-digit year-month-day form that LastUpdate is compared against.
std::string TodayYMD() {
  const CalendarDate today = Today();
  return YMDString(today.year, today.month, today.day);
}

using OpenTest = DbfTest;

// The field offsets count from 1 because byte 0 of each record is the deleted flag: ENTRY at 1,
// MORE at 1 + 10 = 11, CLUE1 at 11 + 1 = 12.
TEST_F(OpenTest, ReadsHeaderAndFields) {
  Write("clues.dbf", Clues().Bytes());
  DbfTable area;
  Open(area, At("CLUES"));
  EXPECT_EQ(ErrorCode, 0);
  // "CLUES" has no extension, so open adds the default one and then takes the name as it is
  // spelled on disk.
  EXPECT_EQ(area.FileName, At("clues.dbf")) << "default extension, then the spelling on disk";
  EXPECT_EQ(area.Alias, "clues.dbf");
  EXPECT_EQ(area.State, AreaClean);
  EXPECT_TRUE(area.DataFile.IsOpen());
  EXPECT_EQ(area.Header[0], 0x03);
  EXPECT_FALSE(area.HasMemo);
  EXPECT_EQ(area.HeaderLength, 32 + 3 * 32 + 1);
  EXPECT_EQ(area.RecordLength, 32);
  EXPECT_EQ(area.RecordCount, 2u);
  EXPECT_EQ(area.LastUpdate, "20240315");
  EXPECT_EQ(area.RecNo, 1u);
  EXPECT_FALSE(area.BofFlag);
  EXPECT_FALSE(area.EofFlag);
  EXPECT_EQ(area.RecordBuffer.size(), 32u);
  ASSERT_EQ(area.FieldCount, 3);
  ASSERT_EQ(area.FieldTable.size(), 3u);
  struct Expected {
    const char* name;
    char type;
    int length, offset;
  };
  const Expected expected[] = {{"ENTRY", 'C', 10, 1}, {"MORE", 'L', 1, 11}, {"CLUE1", 'C', 20, 12}};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(area.FieldTable[i].Name, expected[i].name);
    EXPECT_EQ(area.FieldTable[i].FieldType, expected[i].type);
    EXPECT_EQ(area.FieldTable[i].Length, expected[i].length);
    EXPECT_EQ(area.FieldTable[i].Offset, expected[i].offset);
  }
  CloseDbf(area);
  EXPECT_EQ(area.State, AreaClosed);
  EXPECT_FALSE(area.DataFile.IsOpen());
  EXPECT_TRUE(area.RecordBuffer.empty());
  EXPECT_TRUE(area.FieldTable.empty());
}

// The name is given in a different case from the file on disk and still resolves to it. The alias
// is the disk name converted to the table's single-byte code page, and OemTranslate selects the
// other conversion.
TEST_F(OpenTest, AliasIsTheFileNameInTheTablesCodePage) {
  Write("caf\xC3\xA9.dbf", Clues().Bytes());  // "café.dbf"
  DbfTable area;
  Open(area, At("CAF\xC3\x89"));
  EXPECT_EQ(area.Alias, "caf\xE9.dbf");
  CloseDbf(area);
  area.OemTranslate = true;
  Open(area, At("caf\xC3\xA9.dbf"));
  EXPECT_EQ(area.Alias, "caf\x82.dbf");
}

TEST_F(OpenTest, EveryAcceptedVersionOpens) {
  // Bit 0x80 of the version byte decides HasMemo. A level-7 header takes 68 bytes plus 48 per
  // descriptor, so one field gives 117 where the other versions give 65.
  for (const std::uint8_t version : {0x03, 0x83, 0x8B, 0xF5, 0x04, 0x8C}) {
    DbfImage image(version);
    image.Field("NAME", 'C', 4).Record("abcd");
    const std::string path = Write("v.dbf", image.Bytes());
    DbfTable area;
    Open(area, path);
    EXPECT_EQ(area.FieldCount, 1) << int(version);
    EXPECT_EQ(area.HasMemo, (version & 0x80) != 0) << int(version);
    EXPECT_EQ(IsLevel7(area), version == 0x04 || version == 0x8C) << int(version);
    EXPECT_EQ(area.HeaderLength, IsLevel7(area) ? 68 + 48 + 1 : 32 + 32 + 1) << int(version);
    CloseDbf(area);
  }
}

// With no records the area opens positioned at record 0, with both BofFlag and EofFlag set.
TEST_F(OpenTest, EmptyTableStartsAtBothEnds) {
  DbfImage image;
  image.Field("A", 'C', 1);
  DbfTable area;
  Open(area, Write("e.dbf", image.Bytes()));
  EXPECT_EQ(area.RecordCount, 0u);
  EXPECT_EQ(area.RecNo, 0u);
  EXPECT_TRUE(area.BofFlag);
  EXPECT_TRUE(area.EofFlag);
}

TEST_F(OpenTest, CustomVersionBytes) {
  DbfImage vfp(0x30);
  vfp.Field("A", 'C', 1).Record("x");
  // Flag 2 in header byte 28 would mark a memo table if 0x30 were read as its own dialect.
  vfp.tableFlags = 2;
  const std::string path = Write("vfp.dbf", vfp.Bytes());
  // With 0x30 set as the plain custom byte, the table opens as an ordinary one: no memo, and IsVfp
  // stays false.
  CustomVersionByte = 0x30;
  DbfTable area;
  Open(area, path);
  EXPECT_FALSE(area.HasMemo) << "a custom byte reads the table as an ordinary one";
  EXPECT_FALSE(IsVfp(area));
  CloseDbf(area);

  CustomVersionByte = 0;
  // The memo custom byte accepts the same version byte but turns HasMemo on.
  CustomMemoVersionByte = 0x30;
  Open(area, path);
  EXPECT_TRUE(area.HasMemo);
  CloseDbf(area);
}

TEST_F(OpenTest, DialectPredicates) {
  DbfTable area;
  struct Case {
    std::uint8_t version, flags;
    bool dbase2, level7, vfp, vfpMemo;
  };
  for (const auto& c : {Case{0x02, 0, true, false, false, false},
                        Case{0x04, 0, false, true, false, false},
                        Case{0x8C, 0, false, true, false, false},
                        Case{0x30, 0, false, false, true, false},
                        Case{0x30, 2, false, false, true, true},
                        Case{0x03, 2, false, false, false, false}}) {
    // Byte 28 holds the table flags. The predicates are checked by writing header bytes directly,
    // so the area never needs to be opened.
    area.Header[0] = c.version;
    area.Header[28] = c.flags;
    EXPECT_EQ(IsDbase2(area), c.dbase2) << int(c.version);
    EXPECT_EQ(IsLevel7(area), c.level7) << int(c.version);
    EXPECT_EQ(IsVfp(area), c.vfp) << int(c.version);
    EXPECT_EQ(IsVfpWithMemo(area), c.vfpMemo) << int(c.version);
  }
  // While any custom version byte is set, every dialect predicate answers false, even for version
  // bytes they recognise otherwise.
  CustomMemoVersionByte = 0x31;
  area.Header[0] = 0x02;
  EXPECT_FALSE(IsDbase2(area)) << "no dialect while a custom byte is set";
  area.Header[0] = 0x8C;
  EXPECT_FALSE(IsLevel7(area));
}

TEST_F(OpenTest, ValidVersionBytes) {
  // Checks all 256 byte values, so any byte added to or dropped from the accepted set fails here.
  for (int b = 0; b < 256; ++b) {
    const bool valid = b == 0x02 || b == 0x03 || b == 0x83 || b == 0x8B || b == 0xF5 ||
                       b == 0x04 || b == 0x8C;
    EXPECT_EQ(IsValidVersionByte(static_cast<std::uint8_t>(b)), valid) << b;
  }
  CustomVersionByte = 0x30;
  CustomMemoVersionByte = 0x31;
  EXPECT_TRUE(IsValidVersionByte(0x30));
  EXPECT_TRUE(IsValidVersionByte(0x31));
  EXPECT_FALSE(IsValidVersionByte(0x00));
}

// One malformed table: `what` labels the case in the trace, and `code` and `message` are the
// ErrorCode and LastErrorMessage that open must leave.
struct Refusal {
  const char* what;
  std::string bytes;
  std::uint16_t code;
  std::string message;  // with {NAME} for the full path and {BASE} for the name alone
};

std::vector<Refusal> Refusals() {
  std::vector<Refusal> cases;
  const std::string notATable = " is not a dBASE database.";
  cases.push_back({"prolog under 32 bytes", std::string(31, '\x03'), 210,
                   "{NAME}" + notATable + " (Prolog is less than 32 bytes) [USE/OpenDBF]"});
  {
    DbfImage image(0x30);
    image.Field("A", 'C', 1);
    cases.push_back({"version 0x30 without custom byte", image.Bytes(), 210,
                     "{NAME}" + notATable + "(Invalid version byte)+ [USE/OpenDBF]"});
  }
  // One descriptor plus its terminator needs a 65-byte header, and each of these lengths falls
  // short of that.
  for (const int headerLength : {33, 20, 0, 63}) {
    DbfImage image;
    image.Field("A", 'C', 1);
    image.headerLength = static_cast<std::uint16_t>(headerLength);
    cases.push_back({"header length out of range", image.Bytes(), 210,
                     "{BASE}" + notATable + " (Number of fields is out of range) [Use/OpenDbf]"});
  }
  {
    DbfImage image(0x8C);
    image.Field("A", 'C', 1);
    // A single level-7 descriptor needs 68 + 48 + 1 = 117 header bytes, so 100 leaves no room for
    // it.
    image.headerLength = 100;
    cases.push_back({"level-7 header without descriptor room", image.Bytes(), 210,
                     "{BASE}" + notATable + " (Number of fields is out of range) [Use/OpenDbf]"});
  }
  {
    DbfImage image;
    image.Field("A", 'C', 1);
    std::string bytes = image.Bytes();
    // Byte 32 is the first byte of the first descriptor, so the 0x0D there ends the list before
    // any field.
    bytes[32] = '\x0D';
    cases.push_back({"empty descriptor list", bytes, 222, "Error reading {NAME} [Use/OpenDbf]"});
  }
  {
    DbfImage image;
    image.Field("A", 'C', 1).Field("B", 'C', 1);
    // The header claims 97 bytes, but the file stops at byte 70, partway through the second
    // descriptor that starts at 64.
    cases.push_back({"descriptors cut short", image.Bytes().substr(0, 70), 100,
                     "Error reading {NAME} [Use/OpenDbf]"});
  }
  {
    DbfImage image;
    image.Field("A", 'C', 10).Field("B", 'C', 10);
    // Two 10-byte fields plus the deleted flag need 21 bytes, one more than 20.
    image.recordLength = 20;
    cases.push_back({"fields longer than the record", image.Bytes(), 210,
                     "{BASE}" + notATable + " (Record length is out of range) [Use/OpenDbf]"});
    image.recordLength = 0;
    cases.push_back({"record length 0", image.Bytes(), 210,
                     "{BASE}" + notATable + " (Record length is out of range) [Use/OpenDbf]"});
  }
  {
    // A character field of 300 whose length's high byte sits in the decimal count, as FoxPro
    // writes it: the record length shows it, and the date after it lies elsewhere.
    DbfImage image;
    // 300 % 256 = 44 goes in the length byte and 1 in the decimal byte, so 1 * 256 + 44 = 300. The
    // record length of 309 matches that reading, which open refuses with 1300.
    image.Field("TEXT", 'C', 300 % 256, 1).Field("WHEN", 'D', 8);
    image.recordLength = 1 + 300 + 8;
    image.Record(std::string(300, 't') + "20240315");
    cases.push_back({"character field longer than 255", image.Bytes(), 1300,
                     "{BASE}: field TEXT is longer than 255 characters [Use/OpenDbf]"});
  }
  {
    DbfImage image;
    image.Field("A", 'C', 1).Field("PIC", 'X', 4);
    cases.push_back({"field type not accepted", image.Bytes(), 211,
                     "Error reading {NAME} [Use/OpenDbf]"});
  }
  {
    DbfImage image;
    image.Field("WHEN", 'D', 4);
    cases.push_back({"date field not 8 long", image.Bytes(), 211,
                     "Error reading {NAME} [Use/OpenDbf]"});
  }
  {
    DbfImage image(0x02);
    image.Field("A", 'C', 1);
    cases.push_back({"dBase II header under 521 bytes", image.Bytes().substr(0, 520), 210,
                     "{NAME}" + notATable + "(Header is less than 521 bytes) [Use/OpenDBF]"});
  }
  {
    DbfImage image(0x02);
    cases.push_back({"dBase II without fields", image.Bytes(), 210,
                     "{BASE}" + notATable + "(Number of fields is out of range) [Use/OpenDbf]"});
  }
  return cases;
}

// Both placeholders, "{NAME}" and "{BASE}", are 6 characters long, which is why the replace length
// is fixed at 6.
std::string Expand(std::string message, const std::string& path, const std::string& base) {
  for (const auto& [key, value] : {std::pair{"{NAME}", path}, std::pair{"{BASE}", base}}) {
    for (auto at = message.find(key); at != std::string::npos; at = message.find(key))
      message.replace(at, 6, value);
  }
  return message;
}

TEST_F(OpenTest, RefusalsLeaveTheAreaClosed) {
  SetImmediateErrors(false);
  const int descriptors = OpenDescriptors();
  for (const auto& c : Refusals()) {
    SCOPED_TRACE(c.what);
    const std::string path = Write("bad.dbf", c.bytes);
    DbfTable area;
    Open(area, path);
    EXPECT_EQ(ErrorCode, c.code);
    EXPECT_EQ(LastErrorMessage, Expand(c.message, path, "bad.dbf"));
    EXPECT_EQ(area.State, AreaClosed);
    EXPECT_FALSE(area.DataFile.IsOpen());
    EXPECT_TRUE(area.RecordBuffer.empty());
    EXPECT_TRUE(area.FieldTable.empty());
    // Comparing the open-descriptor count catches a refusal that returns without closing the file
    // it opened.
    EXPECT_EQ(OpenDescriptors(), descriptors);
  }
}

// The same field-type refusal, thrown as EOrvelError, must still close the area before the
// exception leaves Open.
TEST_F(OpenTest, RaisedRefusalAlsoClosesTheArea) {
  const int descriptors = OpenDescriptors();
  DbfImage image;
  image.Field("A", 'C', 1).Field("PIC", 'X', 4);
  const std::string path = Write("bad.dbf", image.Bytes());
  DbfTable area;
  try {
    Open(area, path);
    FAIL() << "no error";
  } catch (const EOrvelError& e) {
    EXPECT_EQ(std::string(e.what()),
              "Error # 211 (Invalid database field type encountered)\r\nField: PIC [X] in " + path +
                  " is not a valid field type");
  }
  EXPECT_EQ(area.State, AreaClosed);
  EXPECT_FALSE(area.DataFile.IsOpen());
  EXPECT_EQ(OpenDescriptors(), descriptors);
}

// The message names the path with the default extension appended in upper case.
TEST_F(OpenTest, FailureToOpen) {
  SetImmediateErrors(false);
  DbfTable area;
  Open(area, At("missing"));
  EXPECT_EQ(ErrorCode, 2);
  EXPECT_EQ(LastErrorMessage, "Failure to open " + At("missing.DBF") + " [USE/OpenDbf]");
  EXPECT_EQ(area.State, AreaClosed);
}

// Shared opens coexist, and an exclusive open fails with 32 while any shared open remains. Once
// both are closed, the exclusive open succeeds and then blocks a later shared one.
TEST_F(OpenTest, ShareModesBetweenOpens) {
  SetImmediateErrors(false);
  const std::string path = Write("t.dbf", Clues().Bytes());
  DbfTable first, second, third;
  Open(first, path, OpenModeShared);
  Open(second, path, OpenModeShared);
  EXPECT_EQ(ErrorCode, 0);
  Open(third, path, OpenModeExclusive);
  EXPECT_EQ(ErrorCode, 32);
  EXPECT_EQ(LastErrorMessage, "Failure to open " + path + " [USE/OpenDbf]");
  EXPECT_FALSE(third.DataFile.IsOpen());
  CloseDbf(first);
  CloseDbf(second);
  Open(third, path, OpenModeExclusive);
  EXPECT_EQ(ErrorCode, 0);
  Open(first, path, OpenModeShared);
  EXPECT_EQ(ErrorCode, 32);
}

TEST_F(OpenTest, DescriptorParsing) {
  DbfImage image;
  // The name takes all 11 bytes with no NUL, and open keeps only the first 10. Lower-case names
  // are upper-cased, and types 'b', 'G' and 'p' are read as 'M'.
  image.Field("ABCDEFGHIJK", 'C', 2)  // 11 bytes, no NUL
      .Field("lower", 'n', 3)
      .Field("pic", 'b', 10)
      .Field("G", 'G', 10)
      .Field("P", 'p', 10)
      .Field("DEC", 'N', 8, 2);
  // 289 bytes: the 0x0D after six descriptors must end the list, and the 64 spare bytes must not
  // be parsed as more fields.
  image.headerLength = 32 + 6 * 32 + 1 + 64;  // room after the 0x0D
  SetImmediateErrors(false);
  DbfTable area;
  Open(area, Write("p.dbf", image.Bytes()));
  EXPECT_EQ(ErrorCode, 211) << "'n' is no accepted type";

  // Adding 'n' to ValidFieldTypes lets the same bytes open. The type is kept in lower case, unlike
  // the name.
  ValidFieldTypes.insert('n');
  Open(area, Write("p.dbf", image.Bytes()));
  ASSERT_EQ(ErrorCode, 0);
  ASSERT_EQ(area.FieldCount, 6) << "the 0x0D ends the list before the header's end";
  const char* names[] = {"ABCDEFGHIJ", "LOWER", "PIC", "G", "P", "DEC"};
  const char types[] = {'C', 'n', 'M', 'M', 'M', 'N'};
  // Each offset is the previous one plus that field's length: 1, 1 + 2, 3 + 3, then steps of 10.
  const int offsets[] = {1, 3, 6, 16, 26, 36};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(area.FieldTable[i].Name, names[i]);
    EXPECT_EQ(area.FieldTable[i].FieldType, types[i]);
    EXPECT_EQ(area.FieldTable[i].Offset, offsets[i]);
  }
  EXPECT_EQ(area.FieldTable[5].Decimals, 2);
}

TEST_F(OpenTest, RecordsLongerThanTheirFieldsOpenWhereNoFieldLiesElsewhere) {
  struct Case {
    const char* what;
    std::uint8_t decimals;  // of the character field
    std::uint16_t recordLength;
  };
  // In the second case the decimal byte would make the length 1 * 256 + 5 = 261, which a 14-byte
  // record cannot hold, so the field stays 5 long.
  for (const Case& c : {Case{"bytes after the last field", 0, 1 + 5 + 8 + 10},
                        Case{"a decimal count on a character field whose length it is not", 1,
                             1 + 5 + 8}}) {
    SCOPED_TRACE(c.what);
    DbfImage image;
    image.Field("TEXT", 'C', 5, c.decimals).Field("WHEN", 'D', 8);
    image.recordLength = c.recordLength;
    // The padding is recordLength - 14: 10 bytes of 'x' in the first case and none in the second,
    // after the deleted flag and 13 data bytes.
    image.Record("abcde20240315" + std::string(c.recordLength - 14, 'x'));
    DbfTable area;
    Open(area, Write("long.dbf", image.Bytes()));
    ASSERT_EQ(ErrorCode, 0);
    GetDbfRecord(area, 1);
    // The date follows the flag and the 5-byte TEXT field, so it sits at buffer bytes 6 through
    // 13.
    EXPECT_EQ(std::string(area.RecordBuffer.begin() + 6, area.RecordBuffer.begin() + 14), "20240315");
    CloseDbf(area);
  }
}

TEST_F(OpenTest, Level7Descriptors) {
  DbfImage image(0x8C);
  image.Field("A_LONG_LEVEL7_NAME", 'C', 3).Field("N", 'N', 5, 1).Record("abc  1.5");
  DbfTable area;
  Open(area, Write("l7.dbf", image.Bytes()));
  ASSERT_EQ(area.FieldCount, 2);
  // Level-7 descriptors hold longer names, but FieldTable keeps only the first 10 characters.
  EXPECT_EQ(area.FieldTable[0].Name, "A_LONG_LEV");
  EXPECT_EQ(area.FieldTable[1].Length, 5);
  EXPECT_EQ(area.FieldTable[1].Decimals, 1);
  EXPECT_EQ(area.FieldTable[1].Offset, 4);
}

TEST_F(OpenTest, CountFromFileSizeCountsWholeRecords) {
  std::string bytes = Clues().Bytes();
  // Removing the end byte and 10 of record 2's 32 bytes leaves 54 bytes after the 129-byte header.
  // 54 / 32 = 1, so one whole record is counted.
  bytes.resize(bytes.size() - 1 - 10);  // no end byte, the last record cut
  const std::string path = Write("cut.dbf", bytes);
  CountFromFileSize = true;
  DbfTable area;
  Open(area, path);
  EXPECT_EQ(area.RecordCount, 1u);
  EXPECT_EQ(CountFromSize(area), 1u);

  // 124 bytes is shorter than the 129-byte header, which must give 0 and not a wrapped negative
  // count.
  fs::resize_file(path, area.HeaderLength - 5);
  EXPECT_EQ(CountFromSize(area), 0u) << "a file shorter than its header holds no record";
  CloseDbf(area);
}

// A program killed while it appended to a shared table leaves whole records past the header's
// count and no end byte after the counted ones: an open counts them (and says so), so that its
// appends go after them. Bytes past an end byte are no records.
TEST_F(OpenTest, RecordsADeadAppenderLeftAreCounted) {
  struct Case {
    const char* what;
    bool endByteAfterTheCount;
    std::uint32_t count;
    std::size_t warnings;
  };
  for (const Case& c : {Case{"no end byte", false, 2, 1}, Case{"an end byte after record 1", true, 1, 0}}) {
    SCOPED_TRACE(c.what);
    DbfImage image = Clues();
    image.count = 1;
    image.endByte = false;
    std::string bytes = image.Bytes();
    // Offset 161 (129 + 32) is where record 2 starts. An end byte there makes the bytes after it
    // no record, so the count stays 1.
    if (c.endByteAfterTheCount) bytes[129 + 32] = '\x1A';
    const std::string path = Write("t.dbf", bytes);
    std::vector<std::string> warnings;
    // The hook captures the local vector by reference, so it is cleared right after Open, before
    // the vector goes out of scope.
    ErrorHookTable.Warning = [&](std::uint16_t, const std::string& message) { warnings.push_back(message); };
    DbfTable area;
    Open(area, path);
    ErrorHookTable.Warning = nullptr;
    EXPECT_EQ(ErrorCode, 0);
    EXPECT_EQ(area.RecordCount, c.count);
    ASSERT_EQ(warnings.size(), c.warnings);
    if (c.warnings > 0)
      EXPECT_EQ(warnings[0], "1 records past the record count of " + path + " are counted [USE/OpenDbf]");
    GetDbfRecord(area, 1);
    AppendDbfRecord(area);
    CloseDbf(area);
    const std::string after = Contents(path);
    // The append lands after the counted records. That makes 3 in the first case and 2 in the
    // second, where it overwrites the end byte.
    EXPECT_EQ(after[4], static_cast<char>(c.count + 1));
    if (!c.endByteAfterTheCount) EXPECT_EQ(after.substr(129 + 32, 32), bytes.substr(129 + 32, 32)) << "record 2 kept";
  }
}

TEST_F(OpenTest, RecordOffsets) {
  DbfTable area;
  Open(area, Write("t.dbf", Clues().Bytes()));
  // A record's offset is header length plus (n - 1) * record length: record 3 is 129 + 2 * 32 =
  // 193.
  EXPECT_EQ(RecordOffset(area, 1), 129u);
  EXPECT_EQ(RecordOffset(area, 3), 129u + 64u);
  // The product is computed in 64 bits, so the largest record number gives an offset past 4 GiB.
  EXPECT_EQ(RecordOffset(area, 0xFFFFFFFF), 129u + 0xFFFFFFFEull * 32u) << "no wrap at 32 bits";
}

using HeaderWriteTest = DbfTest;

// Flushing an unchanged area writes nothing, so the file matches its original bytes exactly.
TEST_F(HeaderWriteTest, CleanTableIsLeftAsItWas) {
  const std::string bytes = Clues().Bytes();
  const std::string path = Write("t.dbf", bytes);
  DbfTable area;
  Open(area, path);
  FlushDbf(area);
  CloseDbf(area);
  EXPECT_EQ(Contents(path), bytes);
}

TEST_F(HeaderWriteTest, RewrittenTableGetsDateAndCountButNoEndByte) {
  DbfImage image = Clues();
  image.endByte = false;
  // The file holds two records while the header counts one, and there is no end byte.
  image.count = 1;  // another program added a record without counting it
  const std::string bytes = image.Bytes();
  const std::string path = Write("t.dbf", bytes);
  DbfTable area;
  Open(area, path);
  area.RecordCount = 2;
  area.State = AreaChanged;
  CloseDbf(area);
  const std::string after = Contents(path);
  // A rewrite without an append adds no end byte, so the size is unchanged.
  ASSERT_EQ(after.size(), bytes.size());
  const CalendarDate today = Today();
  // Bytes 1 to 3 hold the year as an offset from 1900, then the month and the day. Byte 4 is the
  // low byte of the count.
  EXPECT_EQ(static_cast<std::uint8_t>(after[1]), today.year - 1900);
  EXPECT_EQ(after[2], today.month);
  EXPECT_EQ(after[3], today.day);
  EXPECT_EQ(after[4], 2);
  EXPECT_EQ(after.substr(8), bytes.substr(8));
}

TEST_F(HeaderWriteTest, GrownTableEndsInOneEndByte) {
  const std::string path = Write("t.dbf", Clues().Bytes());
  DbfTable area;
  Open(area, path);
  GetDbfRecord(area, 1);
  AppendDbfRecord(area);
  CloseDbf(area);
  const std::string after = Contents(path);
  // 129 + 3 * 32 + 1 = 226: three records followed by one end byte.
  EXPECT_EQ(after.size(), 129u + 3 * 32 + 1);
  EXPECT_EQ(after.back(), '\x1A');
  EXPECT_EQ(after[4], 3);
  EXPECT_EQ(after.substr(129 + 2 * 32, 32), after.substr(129, 32)) << "record 1 copied as 3";
}

// A table that changed reaches the device whole at its close; an unchanged one costs no flush.
TEST_F(HeaderWriteTest, CloseFlushesAChangedTableAfterItsLastWrite) {
  struct Case {
    const char* name;
    bool append;
    AreaState state;  // before the close
  };
  for (const Case& c : {Case{"unchanged", false, AreaClean}, Case{"rewritten", false, AreaChanged},
                        Case{"grown", true, AreaAppended}}) {
    SCOPED_TRACE(c.name);
    const std::string path = Write("t.dbf", Clues().Bytes());
    DbfTable area;
    Open(area, path);
    if (c.append) AppendDbfRecord(area);
    area.State = c.state;
    ClearSyncs();
    CloseDbf(area);
    const auto syncs = SyncsOf(path);
    if (c.state == AreaClean) {
      EXPECT_TRUE(syncs.empty());
      continue;
    }
    ASSERT_EQ(syncs.size(), 1u);
    // The single sync already sees the final contents, so the header and end byte were written
    // before the sync.
    EXPECT_EQ(syncs[0].bytes, Contents(path)) << "header and end byte written before";
  }
}

TEST_F(HeaderWriteTest, ChosenEndByteAtClose) {
  const std::string path = Write("t.dbf", Clues().Bytes());
  EofByte = 0x00;
  DbfTable area;
  Open(area, path);
  AppendDbfRecord(area);
  CloseDbf(area);
  EXPECT_EQ(Contents(path).back(), '\0');
}

TEST_F(HeaderWriteTest, ReservedBytesAreKeptAsFound) {
  DbfImage image = Clues();
  image.reserved = "0123456789ABCDEF";  // bytes 12..27
  image.tableFlags = 0x01;
  const std::string path = Write("t.dbf", image.Bytes());
  DbfTable area;
  Open(area, path);
  {
    // Another program writes into the reserved bytes after the open.
    std::fstream other(path, std::ios::in | std::ios::out | std::ios::binary);
    other.seekp(20);
    other.write("xyz", 3);
  }
  area.State = AreaChanged;
  FlushDbf(area);
  const std::string after = Contents(path);
  // The flush must not write back the reserved bytes it read at open, so the other program's "xyz"
  // survives.
  EXPECT_EQ(after.substr(12, 16), "01234567xyzBCDEF");
  EXPECT_EQ(after[28], '\x01');
  EXPECT_EQ(area.State, AreaClean);
  CloseDbf(area);
}

TEST_F(HeaderWriteTest, FlushWritesHeaderEndByteAndCleansTheState) {
  const std::string path = Write("t.dbf", Clues().Bytes());
  DbfTable area;
  Open(area, path);
  AppendDbfRecord(area);
  EXPECT_EQ(area.State, AreaAppended);
  FlushDbf(area);
  EXPECT_EQ(area.State, AreaClean);
  const std::string flushed = Contents(path);
  EXPECT_EQ(flushed[4], 3);
  EXPECT_EQ(flushed.size(), 129u + 3 * 32 + 1);
  EXPECT_EQ(flushed.back(), '\x1A');
}

TEST_F(HeaderWriteTest, FailedHeaderWriteKeepsTheStateForALaterTry) {
  const std::string path = Write("t.dbf", Clues().Bytes());
  SetImmediateErrors(false);
  DbfTable area;
  // Opened read-only, so every header write fails.
  Open(area, path, 0x40);  // read only, deny none
  ASSERT_EQ(ErrorCode, 0);
  area.State = AreaChanged;
  FlushDbf(area);
  EXPECT_NE(ErrorCode, 0);
  // The failed flush keeps AreaChanged, so a later flush or close tries the write again.
  EXPECT_EQ(area.State, AreaChanged);
  CloseDbf(area);
  EXPECT_NE(ErrorCode, 0);
  // Close reports the failed header write but still closes the file and the area.
  EXPECT_EQ(LastErrorMessage, "File:  " + path + " [CloseDbf(" + path + ")]");
  EXPECT_EQ(area.State, AreaClosed);
  EXPECT_FALSE(area.DataFile.IsOpen());
}

// With errors thrown, CloseDbf releases the descriptor and sets AreaClosed before the exception
// leaves it.
TEST_F(HeaderWriteTest, RaisedHeaderWriteFailureStillClosesTheArea) {
  const std::string path = Write("t.dbf", Clues().Bytes());
  const int descriptors = OpenDescriptors();
  DbfTable area;
  Open(area, path, 0x40);
  area.State = AreaChanged;
  EXPECT_THROW(CloseDbf(area), EOrvelError);
  EXPECT_EQ(area.State, AreaClosed);
  EXPECT_EQ(OpenDescriptors(), descriptors);
}

TEST_F(HeaderWriteTest, Dbase2HeaderDateOrder) {
  DbfImage image(0x02);
  image.Field("NAME", 'C', 5).Field("N", 'N', 3).Record("abcde  7");
  image.year = 84;
  image.month = 7;
  image.day = 21;
  const std::string path = Write("two.dbf", image.Bytes());
  DbfTable area;
  Open(area, path);
  EXPECT_TRUE(IsDbase2(area));
  EXPECT_EQ(area.LastUpdate, "19840721");
  EXPECT_EQ(area.HeaderLength, 521);
  // The record length is 1 + 5 + 3 = 9, and field N starts at offset 1 + 5 = 6.
  EXPECT_EQ(area.RecordLength, 9);
  EXPECT_EQ(area.RecordCount, 1u);
  ASSERT_EQ(area.FieldCount, 2);
  EXPECT_EQ(area.FieldTable[1].Offset, 6);
  AppendDbfRecord(area);
  CloseDbf(area);

  const std::string after = Contents(path);
  const CalendarDate today = Today();
  // In the dBase II layout, bytes 1 and 2 hold the count as 2 then 0, followed by the month, the
  // day and the year offset from 1900 at byte 5.
  EXPECT_EQ(after[1], 2);
  EXPECT_EQ(after[2], 0);
  EXPECT_EQ(after[3], today.month);
  EXPECT_EQ(after[4], today.day);
  EXPECT_EQ(static_cast<std::uint8_t>(after[5]), today.year - 1900);
  EXPECT_EQ(after.substr(6, 515), image.Bytes().substr(6, 515)) << "only the first 6 bytes";
  // 521 + 2 * 9 + 1 = 540: the appended record plus one end byte.
  EXPECT_EQ(after.size(), 521u + 2 * 9 + 1);
  Open(area, path);
  EXPECT_EQ(area.LastUpdate, TodayYMD());
  EXPECT_EQ(area.RecordCount, 2u);
}

// Two programs share a table: each is an open of its own, as two processes' opens are.
class SharedTableTest : public DbfTest {
 protected:
  // Both areas are opened shared on the same file before each test. Each test closes them itself,
  // in the order that it checks.
  void SetUp() override {
    DbfTest::SetUp();
    path = Write("t.dbf", Clues().Bytes());
    Open(mine, path, OpenModeShared);
    Open(theirs, path, OpenModeShared);
  }
  std::string path;
  DbfTable mine, theirs;
};

TEST_F(SharedTableTest, CloseCountsWhatAnotherProgramAppended) {
  GetDbfRecord(mine, 1);
  PutDbfRecord(mine, 1);  // only a rewrite here
  AppendDbfRecord(theirs);
  CloseDbf(theirs);
  // Closing `mine` last must not write its stale count of 2 over the 3 that `theirs` left.
  CloseDbf(mine);
  const std::string after = Contents(path);
  EXPECT_EQ(after[4], 3) << "the other program's record stays counted";
  EXPECT_EQ(after.size(), 129u + 3 * 32 + 1);
}

TEST_F(SharedTableTest, EndByteNeverLandsOnAnotherProgramsRecord) {
  GetDbfRecord(mine, 1);
  AppendDbfRecord(mine);  // record 3
  GetDbfRecord(theirs, 2);
  // After `mine` appended record 3, the count from size is 3, so `theirs` appends record 4 at
  // offset 129 + 3 * 32 = 225.
  theirs.RecordCount = CountFromSize(theirs);  // as the work areas refresh before appending
  AppendDbfRecord(theirs);  // record 4, not yet closed
  CloseDbf(mine);
  std::string after = Contents(path);
  ASSERT_EQ(after.size(), 129u + 4 * 32 + 1);
  // Record 4 is a copy of deleted record 2. Had `mine` put its end byte after its own record 3, it
  // would have overwritten this '*'.
  EXPECT_EQ(after[129 + 3 * 32], '*') << "record 4 keeps its deleted flag";
  EXPECT_EQ(after[4], 4);
  EXPECT_EQ(after.back(), '\x1A');

  CloseDbf(theirs);
  after = Contents(path);
  // The second close leaves the size and count as they were, with no second end byte added.
  EXPECT_EQ(after.size(), 129u + 4 * 32 + 1);
  EXPECT_EQ(after[4], 4);
}

TEST_F(SharedTableTest, EndByteIsNotWrittenOverData) {
  AppendDbfRecord(mine);
  theirs.RecordCount = CountFromSize(theirs);
  GetDbfRecord(theirs, 2);
  AppendDbfRecord(theirs);
  // A stale count, as with an exclusive table that another program wrote to anyway.
  mine.OpenMode = OpenModeExclusive;
  CloseDbf(mine);
  const std::string after = Contents(path);
  EXPECT_EQ(after[129 + 3 * 32], '*') << "record 4 untouched";
  CloseDbf(theirs);
}

}  // namespace
}  // namespace xbase
