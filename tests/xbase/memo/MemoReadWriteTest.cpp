// Reading memos into lines, appending and rewriting them, the memo lock, and memo files that
// say things they cannot hold.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/os/ByteRangeLocks.h"
#include "tests/xbase/memo/MemoTest.h"
#include "xbase/core/ByteOrder.h"

namespace xbase {
namespace {

using MemoReadWriteTest = MemoTest;

// Returns the four bytes of v in little-endian order, for splicing stored lengths and header
// fields into memo files written by hand.
std::string Le32(std::uint32_t v) {
  std::string bytes(4, '\0');
  PutLE32(reinterpret_cast<std::uint8_t*>(bytes.data()), v);
  return bytes;
}

// Returns the four bytes of v in big-endian order; the hand-written runs that use it are the
// FoxPro cases below.
std::string Be32(std::uint32_t v) {
  std::string bytes(4, '\0');
  PutBE32(reinterpret_cast<std::uint8_t*>(bytes.data()), v);
  return bytes;
}

TEST_F(MemoReadWriteTest, BlockZeroIsNoMemoAndBlocksOutsideTheFileAreRefused) {
  CreateMemoTable(kDbase3);
  MemoLineTable text;
  // The table is filled first so that the following check shows that block 0 empties it rather
  // than leaving the old line in place.
  text.Lines = {{"stale", 13}};
  EXPECT_TRUE(GetMemo(0, 0, text));
  EXPECT_TRUE(text.Empty());
  const std::int32_t block = AddMemo("x");  // the file is 1024 bytes now
  EXPECT_EQ(LinesText(block), "x");
  QuietErrors();
  // With 512-byte blocks a 1024-byte file holds only blocks 0 and 1, so block 2 is the first one
  // past the end; 1000000 checks a block far beyond it.
  for (const std::int32_t beyond : {2, 3, 1000000}) {
    EXPECT_FALSE(GetMemo(beyond, 0, text)) << beyond;
    EXPECT_EQ(ErrorCode, 1003);
    EXPECT_EQ(LastErrorMessage, MemoPath() + " Record # 0 [GetMemo]");
  }
}

TEST_F(MemoReadWriteTest, AppendedMemosLoseTrailingBlanksAndBlankTextsAreNotStored) {
  for (const Dialect& dialect : kDialects) {
    SCOPED_TRACE(DialectName(dialect));
    CreateMemoTable(dialect);
    const std::string before = MemoFile();
    // A text made only of blanks and line ends is stored as block 0 and leaves the file byte for
    // byte as it was.
    EXPECT_EQ(AddMemo("  \r\n\t "), 0);
    EXPECT_EQ(MemoFile(), before);
    // Trailing spaces, CR LF and the final space are cut, while the two leading spaces stay.
    EXPECT_EQ(StreamText(AddMemo("  text \r\n ")), "  text");
    CloseArea();
  }
}

TEST_F(MemoReadWriteTest, Dbase3MemosFillWholeBlocksEndingWithTwoEndMarks) {
  CreateMemoTable(kDbase3);
  const std::string text(1000, 'm');
  ASSERT_EQ(AddMemo(text), 1);
  // 1000 text bytes plus the two end marks make 1002 bytes, padded with 22 zeros to 1024, which is
  // exactly blocks 1 and 2; that is why the next memo lands at block 3.
  EXPECT_EQ(MemoFile().substr(512), text + "\x1A\x1A" + std::string(22, '\0'));
  EXPECT_EQ(AddMemo("next"), 3);
}

TEST_F(MemoReadWriteTest, Dbase3TextsThatWouldEndAPlainMemoEarlyTakeTheGroupHeader) {
  const std::string endMark = "before\x1A" "after";
  const std::string zero("zero\0byte", 9);
  CreateMemoTable(kDbase3);
  std::vector<std::pair<std::int32_t, std::string>> written;
  for (const std::string& text : {endMark, zero}) {
    SCOPED_TRACE(text);
    const std::int32_t added = AddMemo(text);
    ASSERT_LT(added, 0) << "the negated block tells of the header";
    // The group header is FF FF 08 00 followed by a little-endian length that counts its own 8
    // bytes. For the 12-byte "before\x1Aafter" the low byte is 20 and the other three are zero.
    const std::string header = "\xFF\xFF\x08" + std::string(1, '\0') + static_cast<char>(text.size() + 8) +
                               std::string(3, '\0');
    // A negated block times 512 is the byte offset where the header starts.
    EXPECT_EQ(MemoFile().substr(-added * 512), header + text);
    // The text is first stored as a plain "old" memo, so the rewrite below has to switch it to the
    // header form and return a negative block.
    std::int32_t rewritten = AddMemo("old");
    MemoLineTable lines;
    SplitMemoLines(text, 0, lines);
    ASSERT_TRUE(EditMemo(lines, rewritten, rewritten));
    EXPECT_LT(rewritten, 0);
    for (const std::int32_t block : {added, rewritten}) {
      EXPECT_EQ(LinesText(block), text);
      EXPECT_EQ(StreamText(block), text);
      written.emplace_back(block, text);
    }
  }
  // Other texts stay plain, their blocks positive.
  const std::int32_t plain = AddMemo("plain\r\ntext");
  EXPECT_GT(plain, 0);
  // 13 bytes are the 11 text bytes followed by both end marks.
  EXPECT_EQ(MemoFile().substr(plain * 512, 13), "plain\r\ntext\x1A\x1A");
  written.emplace_back(plain, "plain\r\ntext");
  // A pack copies them as they are.
  for (const auto& [block, text] : written) AppendRecord("r", block);
  PackMemofile();
  GoTop();
  for (const auto& [block, text] : written) {
    const std::int32_t packed = MemoBlockOfField(Text("NOTES"));
    EXPECT_EQ(packed < 0, block < 0);
    EXPECT_EQ(StreamText(packed), text);
    Skip(1);
  }
  // The other dialects store every text with its length.
  for (const Dialect& dialect : {kDbase4, kFoxPro}) {
    CloseArea();
    CreateMemoTable(dialect, "other");
    const std::int32_t block = AddMemo(endMark);
    EXPECT_GT(block, 0);
    EXPECT_EQ(LinesText(block), endMark);
  }
}

TEST_F(MemoReadWriteTest, StoredLengthsAreBelievedOnlyAsFarAsTheFileGoes) {
  // Runs written by hand behind a 64-byte-block header; each case's memo at block 1.
  struct Case {
    const char* what;
    Dialect dialect;
    std::string run;
    std::string text;
  };
  const std::string next = "NEXT MEMO";
  for (const Case& c : {
           Case{"dBase IV length 0", kDbase4, "\xFF\xFF\x08" + std::string(1, '\0') + Le32(0) + next, ""},
           Case{"dBase IV length below its header", kDbase4, "\xFF\xFF\x08" + std::string(1, '\0') + Le32(5) + next, ""},
           Case{"dBase IV length past the end", kDbase4, "\xFF\xFF\x08" + std::string(1, '\0') + Le32(9999) + "abc", "abc"},
           Case{"FoxPro length 0", kFoxPro, Be32(1) + Be32(0) + next, ""},
           Case{"FoxPro length past the end", kFoxPro, Be32(1) + Be32(70000) + "abc", "abc"},
           Case{"dBase III without an end mark", kDbase3, "abc", "abc"},
           Case{"a run shorter than a header", kDbase4, "ab", "ab"},
       }) {
    SCOPED_TRACE(c.what);
    CreateMemoTable(c.dialect);
    CloseArea();
    std::string file = MemoFile();
    file.resize(512, '\0');
    file += c.run;
    Write(std::string("memo.") + c.dialect.extension, file);
    Use(At("memo.dbf"), nullptr, 0);
    // For the dialect whose version is 0xF5 the run at byte 512 is addressed as block 8; for the
    // other dialects it is block 1.
    const std::int32_t block = c.dialect.version == 0xF5 ? 8 : 1;
    // Lengths of 0, or below the 8-byte header, give an empty memo, so "NEXT MEMO" is never read.
    // Lengths past the end give only the bytes the file holds. A dBase III run with no end mark
    // reads to the end of the file.
    EXPECT_EQ(LinesText(block), c.text);
    EXPECT_EQ(StreamText(block), c.text);
    CloseArea();
  }
}

TEST_F(MemoReadWriteTest, RewritesReplaceTheMemoAndKeepOthers) {
  for (const Dialect& dialect : kDialects) {
    SCOPED_TRACE(DialectName(dialect));
    CreateMemoTable(dialect);
    const std::int32_t first = AddMemo(std::string(300, 'a'));
    const std::int32_t other = AddMemo("other");
    MemoLineTable text;
    SplitMemoLines("short\r\n", 0, text);
    std::int32_t block = 0;
    // first is passed as the old block; the new block comes back in block.
    ASSERT_TRUE(EditMemo(text, first, block));
    // dBase IV rewrites in place what fits the old run; the others add a run at the end.
    EXPECT_EQ(block == first, dialect.version == 0x8B);
    EXPECT_EQ(StreamText(block), "short\r\n");
    EXPECT_EQ(StreamText(other), "other");
    SplitMemoLines(std::string(2000, 'g'), 0, text);
    std::int32_t grown = 0;
    ASSERT_TRUE(EditMemo(text, block, grown));
    // 2000 bytes cannot fit in the old run, so the memo moves past every block in use, including
    // other's.
    EXPECT_GT(grown, other);
    EXPECT_EQ(StreamText(grown), std::string(2000, 'g'));
    EXPECT_EQ(StreamText(other), "other");
    // An empty text is no memo.
    text.Clear();
    ASSERT_TRUE(EditMemo(text, grown, block));
    EXPECT_EQ(block, 0);
    CloseArea();
  }
}

TEST_F(MemoReadWriteTest, ANegatedDbase3BlockIsOnlyAMemoWithTheGroupHeader) {
  CreateMemoTable(kDbase3);
  const std::int32_t cat = AddMemo("CAT's note");
  const std::int32_t grouped = GroupHeaderMemo("end\x1Amark");
  ASSERT_GT(cat, 0);
  EXPECT_EQ(LinesText(grouped), "end\x1Amark");
  EXPECT_EQ(StreamText(grouped), "end\x1Amark");
  // "-<block>" written into a field by hand: the plain memo there is another record's.
  QuietErrors();
  MemoLineTable text;
  // -cat names a plain memo with no group header, so the read is refused with 1003 and the table
  // is left empty.
  EXPECT_FALSE(GetMemo(-cat, 0, text));
  EXPECT_EQ(ErrorCode, 1003);
  EXPECT_TRUE(text.Empty());
  // The stream refuses the block too: OpenBlob returns 0, and the read that follows yields no
  // bytes.
  EXPECT_EQ(OpenBlob(false, -cat, 1), 0);
  EXPECT_EQ(ErrorCode, 1003);
  char piece[64];
  EXPECT_EQ(ReadBlobStream(piece, sizeof piece), 0);
  CloseBlob();
}

TEST_F(MemoReadWriteTest, AFileCutShortGetsNewMemosPastTheBlocksItsHeaderNames) {
  for (const Dialect& dialect : kDialects) {
    SCOPED_TRACE(DialectName(dialect));
    CreateMemoTable(dialect);
    std::vector<std::int32_t> old;
    for (const char* text : {"first memo", "second memo", "third memo"}) old.push_back(AddMemo(text));
    // The header's next free block is read before the cut; a new memo must land at this block or
    // later.
    const std::uint32_t next = NextFree();
    CloseArea();
    // Cut back to its header, which still names the next free block.
    Write(MemoPath().substr(MemoPath().rfind('/') + 1), MemoFile().substr(0, 512));
    Use(At("memo.dbf"), nullptr, 0);
    const std::int32_t fresh = AddMemo("new memo");
    // The absolute value is compared because a block may be returned negated.
    EXPECT_GE(static_cast<std::uint32_t>(std::abs(fresh)), next);
    EXPECT_EQ(StreamText(fresh), "new memo");
    // The old pointers lead to no memo, never to the new one.
    for (const std::int32_t block : old) {
      EXPECT_EQ(StreamText(block), "") << block;
      EXPECT_EQ(LinesText(block), "") << block;
    }
    // After the add, the header's next free block equals the file size in blocks, rounded up; for
    // example a 1100-byte file with 512-byte blocks gives 3.
    EXPECT_EQ(NextFree(), (MemoFile().size() + dialect.blockSize - 1) / dialect.blockSize);
    CloseArea();
  }
}

TEST_F(MemoReadWriteTest, AHeaderNamingABlockFarPastTheEndIsRefused) {
  CreateMemoTable(kDbase3);
  CloseArea();
  std::string file = MemoFile();
  // The header's first four bytes are replaced with a next free block far beyond the file. AddMemo
  // then returns 0 with error 1003 and leaves the file unchanged.
  file.replace(0, 4, Le32(0x7000000));
  Write("memo.dbt", file);
  Use(At("memo.dbf"), nullptr, 0);
  QuietErrors();
  EXPECT_EQ(AddMemo("text"), 0);
  EXPECT_EQ(ErrorCode, 1003);
  EXPECT_EQ(MemoFile(), file);
}

class MemoLockTest : public MemoReadWriteTest {
 protected:
  void SetUp() override {
    MemoReadWriteTest::SetUp();
    // Three tries 20 ms apart mean two waits, which is why a blocked writer below is expected to
    // take at least 40 ms.
    MemoLockTries = 3;
    MemoLockWait = std::chrono::milliseconds(20);
  }

  // The memo table opened shared in areas 1 and 2; area 1 current.
  void OpenTwice(const Dialect& dialect) {
    CreateMemoTable(dialect, "memo", "");
    Select(2);
    Use(At("memo.dbf") + " ALIAS SECOND", nullptr, 0);
    Select(1);
  }

  // Whether another open than the areas holds byte 10 of the memo file.
  bool LockSeen() const {
    const int fd = open(MemoPath().c_str(), O_RDONLY | O_CLOEXEC);
    // The check opens its own read-only descriptor, probes byte 10 and closes the descriptor
    // again; the result is whether the probe reports a holder.
    const bool locked = platform::os::ProbeFileRange(fd, 10, 1).has_value();
    close(fd);
    return locked;
  }
};

TEST_F(MemoLockTest, AWriterWaitsForTheLockThenFailsAndHoldsNothing) {
  OpenTwice(kDbase4);
  Select(2);
  ASSERT_TRUE(LockMemoFile());
  EXPECT_TRUE(LockSeen());
  Select(1);
  QuietErrors();
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(AddMemo("blocked"), 0);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(40));
  EXPECT_EQ(ErrorCode, 1017);
  // The lock failure is error 1017, and the message names the memo file and AddMemo.
  EXPECT_EQ(LastErrorMessage, MemoPath() + " [AddMemo()]");
  Select(2);
  ASSERT_TRUE(UnlockMemoFile());
  EXPECT_FALSE(LockSeen());
  Select(1);
  const std::int32_t block = AddMemo("free");
  EXPECT_EQ(StreamText(block), "free");
  // Once the lock is free, AddMemo takes the lock for its write and releases it before returning.
  EXPECT_FALSE(LockSeen()) << "released after the write";
}

TEST_F(MemoLockTest, AFailedRewriteKeepsTheOldMemo) {
  OpenTwice(kDbase4);
  const std::int32_t old = AddMemo("old text");
  Select(2);
  ASSERT_TRUE(LockMemoFile());
  Select(1);
  QuietErrors();
  MemoLineTable text;
  SplitMemoLines("new text", 0, text);
  std::int32_t block = 0;
  EXPECT_FALSE(EditMemo(text, old, block));
  // When the rewrite fails, the out block keeps the old value and the old text stays readable.
  EXPECT_EQ(block, old);
  EXPECT_EQ(StreamText(old), "old text");
}

TEST_F(MemoLockTest, AMemoFileRenamedOverTheOpenOneTakesTheWrites) {
  for (const Dialect& dialect : kDialects) {
    SCOPED_TRACE(DialectName(dialect));
    CreateMemoTable(dialect, "memo", "");
    const std::int32_t before = AddMemo("before");
    // Another program puts a new file in its place, as a pack does.
    const std::string copy = Write("memo.new", MemoFile());
    // The rename replaces the file at the memo path while the area is still open, so the write
    // after it must land in the new file.
    ASSERT_EQ(std::rename(copy.c_str(), MemoPath().c_str()), 0);
    const std::int32_t after = AddMemo("after");
    EXPECT_EQ(ErrorCode, 0);
    CloseArea();
    Use(At("memo.dbf"), nullptr, 0);
    // After a reopen, both memos are read from the file now at the path.
    EXPECT_EQ(StreamText(after), "after");
    EXPECT_EQ(StreamText(before), "before");
    CloseArea();
  }
}

}  // namespace
}  // namespace xbase
