// Copying memos between the dialects, and packing memo files.

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/FileSizeLimit.h"
#include "tests/xbase/memo/MemoTest.h"
#include "xbase/core/ByteOrder.h"

namespace xbase {
namespace {

using MemoCopyTest = MemoTest;

// The four source layouts. Dbase3Header is a dBase III file whose memo is written through
// GroupHeaderMemo. The integer value 0..3 names files and traces.
enum class Source { Dbase3Plain, Dbase3Header, Dbase4, FoxPro };

// Every source layout is copied into every dialect. The file names mix the source kind and the
// destination version, so no pair reuses another's files.
TEST_F(MemoCopyTest, EveryLayoutCopiesIntoEveryDialect) {
  const std::string text = "copied\r\ntext";
  for (const Source source : {Source::Dbase3Plain, Source::Dbase3Header, Source::Dbase4, Source::FoxPro}) {
    for (const Dialect& dest : kDialects) {
      const int kind = static_cast<int>(source);
      SCOPED_TRACE("source " + std::to_string(kind) + " into " + DialectName(dest));
      Select(2);
      CreateMemoTable(source == Source::Dbase4 ? kDbase4 : source == Source::FoxPro ? kFoxPro : kDbase3,
                      "from" + std::to_string(kind) + std::to_string(dest.version));
      const std::int32_t from = source == Source::Dbase3Header ? GroupHeaderMemo(text) : AddMemo(text);
      Select(1);
      CreateMemoTable(dest, "to" + std::to_string(kind) + std::to_string(dest.version));
      // Copies block from of area 2's memo into the current area, area 1, at a new block.
      const std::int32_t copied = CopyMemo(2, from, false);
      // A fresh file's first memo goes where its first block is.
      EXPECT_EQ(std::abs(copied), dest.version == 0xF5 ? 8 : 1);
      EXPECT_GT(copied, 0) << "no header needed for a dBase III copy of plain text";
      EXPECT_EQ(StreamText(copied), text);
      if (dest.version == 0x8B) {
        // The length counts the header, and no end mark follows.
        EXPECT_EQ(MemoFile().substr(512), std::string("\xFF\xFF\x08\0\x14\0\0\0", 8) + text);
      }
      // Both areas are closed so that the next pair starts from fresh files.
      CloseArea();
      Select(2);
      CloseArea();
    }
  }
}

// Each memo file is hand-built: a header zero-padded to 512 bytes, then the case's run at the
// memo's block, then 70000 'z' bytes. The copy must take no more than the stored length allows and
// no more than the file holds.
TEST_F(MemoCopyTest, StoredLengthsCopyNoMoreThanTheSourceHad) {
  struct Case {
    const char* what;
    Dialect dialect;
    std::string run;    // at the memo's block, followed by 70000 bytes of 'z'
    std::string text;   // what the copy holds
  };
  const std::string tail(70000, 'z');
  for (const Case& c : {
           Case{"dBase IV length 0", kDbase4, std::string("\xFF\xFF\x08\0", 4) + std::string(4, '\0'), ""},
           Case{"FoxPro length 0", kFoxPro, std::string("\0\0\0\x01", 4) + std::string(4, '\0'), ""},
           Case{"FoxPro length past the end", kFoxPro, std::string("\0\0\0\x01\0\x04\x93\xE0", 8), tail},
       }) {
    SCOPED_TRACE(c.what);
    CreateMemoTable(c.dialect);
    CloseArea();
    std::string file = MemoFile();
    file.resize(512, '\0');
    Write(std::string("memo.") + c.dialect.extension, file + c.run + tail);
    Use(At("memo.dbf"), nullptr, 0);
    // The block where the run begins: 8 for FoxPro, 1 for dBase IV, matching where a fresh file's
    // first memo goes.
    const std::int32_t block = c.dialect.version == 0xF5 ? 8 : 1;
    // Into the same file: the copy never reads what it writes itself.
    const std::int32_t copy = CopyMemo(CurrentArea(), block, false);
    EXPECT_EQ(ErrorCode, 0);
    // A result of 0 means nothing was copied, which stands for empty text.
    EXPECT_EQ(copy == 0 ? std::string() : StreamText(copy), c.text);
    // Copying within one file could feed on its own output. The size bound proves the copy stopped
    // at what the source held.
    EXPECT_LT(MemoFile().size(), 3 * (file.size() + c.run.size() + tail.size()));
    CloseArea();
  }
}

// A zero byte or an 0x1A mark would end a plain dBase III memo early. Such text is copied with a
// header instead, which the negative result shows, and it reads back whole.
TEST_F(MemoCopyTest, TextThatWouldEndAPlainMemoEarlyKeepsItsHeader) {
  Select(2);
  CreateMemoTable(kDbase4, "from");
  Select(1);
  CreateMemoTable(kDbase3, "to");
  for (const std::string& text : {std::string("zero\0byte", 9), std::string("end\x1Amark")}) {
    Select(2);
    const std::int32_t from = StreamMemo(text);
    Select(1);
    const std::int32_t copied = CopyMemo(2, from, false);
    EXPECT_LT(copied, 0);
    EXPECT_EQ(StreamText(copied), text);
  }
  // At the same block number.
  Select(2);
  const std::int32_t from = AddMemo("same");
  Select(1);
  // With true, the copy takes the source's block number. Block 0 copies nothing and returns 0.
  EXPECT_EQ(CopyMemo(2, from, true), from);
  EXPECT_EQ(StreamText(from), "same");
  EXPECT_EQ(CopyMemo(2, 0, false), 0);
}

class MemoPackTest : public MemoCopyTest {
 protected:
  // Records: "one"; no memo; "three" (rewritten twice before); a pointer past the end.
  void FillTable(const Dialect& dialect) {
    CreateMemoTable(dialect);
    // Record 1 gets a memo, record 2 none, record 3 a memo edited twice in place, and record 4 a
    // block number past the file's end.
    AppendRecord("one", AddMemo("one"));
    AppendRecord("none", 0);
    std::int32_t three = AddMemo("3");
    MemoLineTable text;
    for (const char* version : {"three?", "three"}) {
      SplitMemoLines(version, 0, text);
      // EditMemo takes the block and writes the block it used back into three, so the record
      // stores the last one.
      ASSERT_TRUE(EditMemo(text, three, three));
    }
    AppendRecord("three", three);
    AppendRecord("lost", 99999);
  }

  // Lists the records in table order as NAME=text, with "-" for a zero block.
  static std::vector<std::string> Memos() {
    std::vector<std::string> texts;
    for (GoTop(); !dEOF(); Skip(1)) {
      const std::int32_t block = MemoBlockOfField(Text("NOTES"));
      texts.push_back(Text("NAME") + "=" + (block == 0 ? "-" : StreamText(block)));
    }
    return texts;
  }
};

// The pack reports code 1003 for record 4's bad block, and clears that pointer. It rewrites memos
// in reverse record order, so record 3's memo lands on the first block. The file shrinks below
// four 512-byte blocks, and no memo.$$$ is left behind.
TEST_F(MemoPackTest, APackKeepsWhatRecordsPointToInReverseRecordOrder) {
  for (const Dialect& dialect : kDialects) {
    SCOPED_TRACE(DialectName(dialect));
    FillTable(dialect);
    QuietErrors();
    PackMemofile();
    EXPECT_EQ(ErrorCode, 1003);
    EXPECT_EQ(LastErrorMessage, MemoPath() + " Memo block # 99999 Record # 4 [PackMemo]");
    EXPECT_EQ(Memos(), (std::vector<std::string>{"one=one", "none=-", "three=three", "lost=-"}));
    const std::int32_t first = dialect.version == 0xF5 ? 8 : 1;
    Go(3);
    EXPECT_EQ(std::abs(MemoBlockOfField(Text("NOTES"))), first) << "the last record's memo first";
    const std::size_t size = MemoFile().size();
    EXPECT_LT(size, 4u * 512);
    // NextFree is the file size rounded up to whole blocks. For example, 1100 bytes with 512-byte
    // blocks gives (1100 + 511) / 512 = 3.
    EXPECT_EQ(NextFree(), (size + dialect.blockSize - 1) / dialect.blockSize);
    EXPECT_FALSE(std::filesystem::exists(At("memo.$$$")));
    // The packed file takes new memos as any other.
    EXPECT_EQ(StreamText(AddMemo("new")), "new");
    CloseArea();
    // Raising and immediate errors are set back on before the next dialect's pass.
    SetRaiseErrors(true);
    SetImmediateErrors(true);
  }
}

// The only memo is referenced by no record, so the packed file equals the freshly created one byte
// for byte.
TEST_F(MemoPackTest, ATableWithoutMemosPacksToTheHeaderAlone) {
  for (const Dialect& dialect : kDialects) {
    SCOPED_TRACE(DialectName(dialect));
    CreateMemoTable(dialect);
    const std::string empty = MemoFile();
    AddMemo("unreferenced");
    AppendRecord("blank", 0);
    PackMemofile();
    EXPECT_EQ(MemoFile(), empty);
    CloseArea();
  }
}

// Without QuietErrors, the bad pointer raises, and both files stay byte-identical with no
// temporary file left. The memo file still accepts new memos afterwards.
TEST_F(MemoPackTest, APackThatFailsChangesNothing) {
  FillTable(kDbase4);
  const std::string table = Contents(At("memo.dbf"));
  const std::string memoFile = MemoFile();
  EXPECT_THROW(PackMemofile(), EOrvelError);  // the pointer past the end, raised
  EXPECT_EQ(Contents(At("memo.dbf")), table);
  EXPECT_EQ(MemoFile(), memoFile);
  EXPECT_FALSE(std::filesystem::exists(At("memo.$$$")));
  EXPECT_EQ(StreamText(AddMemo("still works")), "still works");
}

TEST_F(MemoPackTest, APaddingThatCannotBeWrittenIsThePacksError) {
  FillTable(kDbase4);
  const std::string memoFile = MemoFile();
  QuietErrors();
  {
    // Room for the new file's header and its first memo, not for the block after it.
    const testing_support::FileSizeLimit limit(800);
    // The size limit lasts only for this block, so the checks after it write without the limit.
    PackMemofile();
  }
  // The failure is reported as code 1005 with the memo file's path, the old memo file is kept, and
  // the temporary file is removed.
  EXPECT_EQ(ErrorCode, 1005);
  EXPECT_EQ(LastErrorMessage, MemoPath() + " [PackMemo]");
  EXPECT_EQ(MemoFile(), memoFile);
  EXPECT_FALSE(std::filesystem::exists(At("memo.$$$")));
}

TEST_F(MemoPackTest, APackNeedsTheTableExclusively) {
  // This table needs ALock to append, and the pack refuses it with code 225, leaving the memo file
  // unchanged.
  CreateMemoTable(kDbase3, "memo", "");
  ASSERT_TRUE(ALock());
  AppendRecord("one", AddMemo("one"));
  Unlock();
  const std::string memoFile = MemoFile();
  QuietErrors();
  PackMemofile();
  EXPECT_EQ(ErrorCode, 225);
  EXPECT_EQ(LastErrorMessage, MemoPath() + " [PackMemofile]");
  EXPECT_EQ(MemoFile(), memoFile);
}

}  // namespace
}  // namespace xbase
