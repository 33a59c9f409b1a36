// Memo files shared by separate programs: peers (tools/peer) write memos at the same time,
// hold and lose the memo lock, and may not pack what others use.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>

#include "platform/os/ByteRangeLocks.h"
#include "tests/xbase/HexText.h"
#include "tests/xbase/dbf/DbfTest.h"
#include "tests/xbase/multiprocess/MemoDialects.h"
#include "tests/xbase/multiprocess/PeerExpect.h"
#include "xbase/core/ovutils.h"
#include "xbase/dbf/MemoField.h"
#include "xbase/memo/memo.h"
#include "xbase/workarea/TypedFieldText.h"
#include "xbase/workarea/dbf4.h"

namespace xbase {
namespace {

// Tests several peer processes sharing one memo.dbf and its memo file, in each memo dialect.
// CreateTable builds the table through one peer and sets memo_, so it must run before Joined or
// MemoLockSeen. Joined starts a peer and opens the table shared. Each test drives peers with
// commands and checks their answers, then reads the files from this process: every memo must read
// back, no two memo runs may overlap, the header must match the file size, and a memo lock must
// show or vanish as expected.
class MemoSharingTest : public DbfTest {
 protected:
  // Creates memo.dbf (NAME C(10), NOTES M) with `records` blank records through a peer.
  void CreateTable(PeerGroup& peers, const MemoDialect& dialect, int records) {
    PeerProcess& maker = peers.Start();
    Expect(maker, std::string("create memo.dbf ") + dialect.version + " " +
                      std::to_string(dialect.blockSize) + " NAME:C:10 NOTES:M:10",
           "-");
    Expect(maker, "use memo EXCLUSIVE", "MEMO");
    // All appends are sent before any answer is read; answers arrive in order, so the nth answer
    // must be record number n.
    for (int n = 1; n <= records; ++n) maker.Send("append NAME=r" + std::to_string(n));
    for (int n = 1; n <= records; ++n) EXPECT_EQ(maker.Receive().result, std::to_string(n));
    Expect(maker, "close", "-");
    memo_ = At(dialect.memo);
  }

  static PeerProcess& Joined(PeerGroup& peers) {
    PeerProcess& peer = peers.Start();
    Expect(peer, "use memo", "MEMO");
    return peer;
  }

  // Whether an open holds byte 10 of the memo file, as a separate open sees it.
  bool MemoLockSeen() const {
    const int fd = open(memo_.c_str(), O_RDONLY | O_CLOEXEC);
    // Only an exclusive lock of exactly byte 10, one byte long, counts as seen; any other lock
    // shape, or none, gives false.
    const auto lock = platform::os::ProbeFileRange(fd, 10, 1);
    close(fd);
    return lock.has_value() && lock->exclusive && lock->offset == 10 && lock->length == 1;
  }

  std::string memo_;
};

// The text peer p writes for its k-th record: each a different length, up to several blocks.
std::string TextOf(int p, int k) {
  static const std::size_t kLengths[] = {10, 100, 600, 3000};
  std::string text = "p" + std::to_string(p) + "k" + std::to_string(k) + ":";
  // The prefix is padded with one letter up to the chosen length: for p=1, k=2 the text is "p1k2:"
  // followed by 'j' (from 'a'+9) up to 3000 bytes.
  text.resize(kLengths[(p + k) % 4], static_cast<char>('a' + (p * 7 + k) % 26));
  return text;
}

TEST_F(MemoSharingTest, PeersWritingMemosAtOnceLoseAndOverlapNone) {
  constexpr int kPeers = 4;
  constexpr int kEach = 16;
  for (const MemoDialect& dialect : kMemoDialects) {
    SCOPED_TRACE(dialect.version);
    PeerGroup peers(temp.path());
    CreateTable(peers, dialect, kPeers * kEach);
    std::vector<PeerProcess*> writers;
    for (int p = 0; p < kPeers; ++p) {
      writers.push_back(&Joined(peers));
      Expect(*writers.back(), "memo-wait 250 20", "-");
    }
    // Every peer gets its whole script at once: they run side by side.
    for (int p = 0; p < kPeers; ++p) {
      for (int k = 0; k < kEach; ++k) {
        PeerProcess& peer = *writers[p];
        peer.Send("go " + std::to_string(p * kEach + k + 1));
        peer.Send("rlock");
        // Odd records use blob-put and even ones memo-add, so both write paths race against the
        // other peers.
        peer.Send((k % 2 ? "blob-put NOTES " : "memo-add NOTES ") + Hex(TextOf(p, k)));
        peer.Send("unlock");
      }
    }
    for (int p = 0; p < kPeers; ++p) {
      // Each record sent four commands, so each peer owes 4*kEach answers, and every one must
      // succeed.
      for (int i = 0; i < 4 * kEach; ++i) {
        const PeerAnswer answer = writers[p]->Receive();
        ASSERT_EQ(answer.code, 0) << "peer " << p << " step " << i << ": " << answer.result;
      }
    }
    for (PeerProcess* peer : writers) peer->Finish();

    // Every memo reads back; no run overlaps another.
    Use(At("memo.dbf"), nullptr, 0);
    struct Run {
      std::uint64_t start, end;
    };
    std::vector<Run> runs;
    for (int p = 0; p < kPeers; ++p) {
      for (int k = 0; k < kEach; ++k) {
        Go(p * kEach + k + 1);
        const std::int32_t block = MemoBlockOfField(TypedFieldText(2));
        ASSERT_NE(block, 0);
        OpenBlob(false, block, 1);
        std::string text(4000, '\0');
        text.resize(ReadBlobStream(text.data(), 4000));
        CloseBlob();
        EXPECT_EQ(text, TextOf(p, k)) << "peer " << p << " record " << k;
        // The block is taken as absolute because a field may hold a negated block; the run then
        // covers the text plus 8 bytes from the block's start.
        const std::uint64_t start = std::uint64_t(std::abs(block)) * dialect.blockSize;
        runs.push_back({start, start + text.size() + 8});
      }
    }
    std::sort(runs.begin(), runs.end(), [](const Run& a, const Run& b) { return a.start < b.start; });
    // Once the runs are sorted by start, each must end at or before the next one begins.
    for (std::size_t i = 1; i < runs.size(); ++i) EXPECT_LE(runs[i - 1].end, runs[i].start);
    CloseArea();
    // The header names the first block past the end, as every writer left it.
    const std::string file = Contents(memo_);
    std::uint32_t next = 0;
    for (int i = 0; i < 4; ++i) {
      // The 64-byte dialect stores the next-block number big-endian and the others store it
      // little-endian; both are read from the first four bytes.
      const int at = dialect.blockSize == 64 ? i : 3 - i;
      next = next << 8 | static_cast<std::uint8_t>(file[at]);
    }
    // The number must be the file size rounded up to whole blocks: a 2100-byte file with 512-byte
    // blocks gives (2100+511)/512 = 5.
    EXPECT_EQ(next, (file.size() + dialect.blockSize - 1) / dialect.blockSize);
  }
}

TEST_F(MemoSharingTest, AHeldMemoLockMakesOtherWritersFailAfterTheirTries) {
  PeerGroup peers(temp.path());
  CreateTable(peers, kMemoDialects[1], 2);
  PeerProcess& holder = Joined(peers);
  PeerProcess& writer = Joined(peers);
  Expect(writer, "go 1", "1");
  Expect(writer, "rlock", "1");
  Expect(writer, "memo-add NOTES 6669727374", "1");
  Expect(holder, "memo-lock", "1");
  EXPECT_TRUE(MemoLockSeen());
  const auto start = std::chrono::steady_clock::now();
  // While the holder keeps the memo lock, each memo write fails with code 1017 and result "0", but
  // only after its retries, which the elapsed time checks.
  Expect(writer, "memo-add NOTES 7365636f6e64", "0", 1017);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(100))
      << "eleven tries about 10 ms apart";
  Expect(writer, "blob-put NOTES 7365636f6e64", "0", 1017);
  Expect(writer, "memo-edit NOTES 7365636f6e64", "0", 1017);
  Expect(holder, "memo-unlock", "1");
  EXPECT_FALSE(MemoLockSeen()) << "the failed writer holds nothing";
  Expect(writer, "blob-get NOTES", "6669727374");
  // Once the lock is released, the same edit succeeds, and the holder reads the new text at record
  // 1.
  Expect(writer, "memo-edit NOTES 7365636f6e64", "1");
  EXPECT_FALSE(MemoLockSeen());
  Expect(holder, "go 1", "1");
  Expect(holder, "memo-get NOTES", "7365636f6e64");
}

TEST_F(MemoSharingTest, AKilledHoldersMemoLockVanishes) {
  PeerGroup peers(temp.path());
  CreateTable(peers, kMemoDialects[2], 1);
  PeerProcess& holder = Joined(peers);
  PeerProcess& other = Joined(peers);
  Expect(holder, "memo-lock", "1");
  Expect(other, "memo-lock", "0");
  EXPECT_TRUE(MemoLockSeen());
  // Killing the holder ends its process, and the operating system drops its record locks with it,
  // so the other peer can take the lock next.
  EXPECT_TRUE(WIFSIGNALED(holder.Kill(SIGKILL)));
  EXPECT_FALSE(MemoLockSeen());
  Expect(other, "memo-lock", "1");
}

TEST_F(MemoSharingTest, APackOfASharedTableIsRefused) {
  PeerGroup peers(temp.path());
  CreateTable(peers, kMemoDialects[0], 1);
  PeerProcess& a = Joined(peers);
  PeerProcess& b = Joined(peers);
  Expect(a, "go 1", "1");
  Expect(a, "rlock", "1");
  Expect(a, "memo-add NOTES 6b657074", "1");
  Expect(a, "unlock", "-");
  const std::string before = Contents(memo_);
  // A pack is refused with 225 while peer a still has the table open, and the memo file stays byte
  // for byte the same.
  Expect(b, "memo-pack", "-", 225);
  EXPECT_EQ(Contents(memo_), before);
  Expect(b, "close", "-");
  // An exclusive open also fails, with 32, until a closes; after that the pack runs and the memo
  // is still read back.
  Expect(b, "use memo EXCLUSIVE", "-", 32);
  Expect(a, "close", "-");
  Expect(b, "use memo EXCLUSIVE", "MEMO");
  Expect(b, "memo-pack", "-");
  Expect(b, "go 1", "1");
  Expect(b, "memo-get NOTES", "6b657074");
}

}  // namespace
}  // namespace xbase
