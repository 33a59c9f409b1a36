// Programs killed (SIGKILL) at chosen writes while they change a shared table and its index:
// the peer's faultafter command kills it right after its n-th write to a file. The survivors'
// next writes go on at once, every key that was there stays found, the index is mended in place
// by the next program that writes or opens it, so that it finds every record, and no record
// is lost.

#include <gtest/gtest.h>
#include <signal.h>

#include <set>

#include "tests/xbase/multiprocess/SharedIndexTest.h"

namespace xbase {
namespace {

using CrashRecoveryTest = SharedIndexTest;

std::string Number(int n) { return std::to_string(n); }

// The tag of record n past the five of the fixture: U006, U007, ... (after T1 .. T5 in key order).
std::string Tag(int n) {
  std::string digits = Number(n);
  return "U" + std::string(3 - digits.size(), '0') + digits;
}

class CrashTest : public CrashRecoveryTest {
 protected:
  // The table grown to `records` records, indexed on TAG.
  void Grow(int records) {
    Use(table_ + " EXCLUSIVE", nullptr, 0);
    for (int n = 6; n <= records; ++n) {
      ClearRecord();
      SetTypedFieldText(1, Tag(n));
      SetTypedFieldText(2, Number(n));
      Append();
    }
    MakeIndex("tags", "TAG", false, 0, false, false, nullptr, 0);
    CloseArea();
  }

  static std::string TagOf(int n) { return n <= 5 ? "T" + Number(n) : Tag(n); }

  // A peer with the table and its index open.
  static PeerProcess& JoinedWithTags(PeerGroup& peers) {
    PeerProcess& peer = Joined(peers);
    Expect(peer, "setindex tags", "1");
    return peer;
  }

  // The peers still running end as their input does.
  static void FinishLiving(PeerGroup& peers) {
    for (std::size_t i = 0; i < peers.size(); ++i)
      if (peers[i].Pid() > 0) peers[i].Finish();
  }

  // Every record up to `records` is found by its key.
  // A record whose key a killed program was changing (`changing`) is found by its old key or
  // by `newKey`, whichever its record holds.
  static void ExpectEveryKeyFound(PeerProcess& peer, int records, int changing = 0, const std::string& newKey = "") {
    for (int n = 1; n <= records; ++n) {
      if (n != changing) {
        Expect(peer, "find " + TagOf(n), "1 " + Number(n));
        continue;
      }
      Expect(peer, "go " + Number(n), Number(n));
      const std::string held = peer.Ask("get TAG").result;
      ASSERT_TRUE(held == TagOf(n) || held == newKey) << held;
      Expect(peer, "find " + held, "1 " + Number(n));
      const std::string other = held == newKey ? TagOf(n) : newKey;
      EXPECT_EQ(peer.Ask("find " + other).result.substr(0, 1), "0") << "the key it no longer has";
    }
  }

  // The next program opens the index and finds every record; the file is whole, stamped with
  // the table's count, and other readers walk one key per record.
  void ExpectMended(PeerProcess& next, int records, int changing = 0, const std::string& newKey = "") {
    const PeerAnswer opened = next.Ask("setindex tags");
    ASSERT_EQ(opened.code, 0) << opened.result << " " << next.Ask("lasterror").result;
    ExpectEveryKeyFound(next, records, changing, newKey);
    const testing::NdxTree tree = testing::ReadNdxTree(At("tags.NDX"));
    EXPECT_EQ(tree.fault, "");
    EXPECT_EQ(tree.entries.size(), static_cast<std::size_t>(records));
    EXPECT_EQ(tree.stamp, records);
    ExpectPerlReads(At("tags.NDX"), records);
  }

  // Rebuilt, the index holds every record the table has: none was lost.
  void ExpectNoRecordLost(int records) {
    Use(table_ + " EXCLUSIVE", nullptr, 0);
    EXPECT_EQ(RecCount(), static_cast<std::uint32_t>(records));
    IndexOnExpr("TAG", "tags");
    std::set<std::string> tags;
    for (GoTop(); !dEOF(); Skip(1)) tags.insert(RTrimStr(TypedFieldText(1)));
    EXPECT_EQ(tags.size(), static_cast<std::size_t>(records));
    CloseArea();
  }
};

struct SplitCase {
  const char* what;
  int records;   // before the killed append; the append splits a full leaf
  int writes;    // the writes to the index of that append, the header last
  int killedAt;  // the write after which the program dies
};

std::ostream& operator<<(std::ostream& out, const SplitCase& c) {
  return out << c.what << ", killed after write " << c.killedAt;
}

std::vector<SplitCase> SplitCases() {
  std::vector<SplitCase> cases;
  // 31 keys of 8 bytes fill the root leaf: the changing stamp, new node, new root, header,
  // shortened root, header.
  for (int n = 1; n <= 6; ++n) cases.push_back({"root split", 31, 6, n});
  // Built in one pass, 62 keys fill two leaves under a root: the changing stamp, new node, root,
  // leaf, header.
  for (int n = 1; n <= 5; ++n) cases.push_back({"leaf split", 62, 5, n});
  return cases;
}

class SplitKillTest : public CrashTest, public ::testing::WithParamInterface<SplitCase> {};

TEST_P(SplitKillTest, AKillInTheMiddleOfASplitLosesNoKey) {
  const SplitCase& c = GetParam();
  Grow(c.records);
  PeerGroup peers(temp.path());
  PeerProcess& survivor = JoinedWithTags(peers);
  PeerProcess& killed = JoinedWithTags(peers);
  const int added = c.records + 1;
  Expect(killed, "faultafter " + Number(c.killedAt) + " tags.NDX kill", "-");
  killed.Send("lockappend TAG=" + Tag(added) + " N=" + Number(added));
  ASSERT_FALSE(killed.AwaitStop());
  // Every key that was there is found through the half-written tree.
  ExpectEveryKeyFound(survivor, c.records);
  const int next = added + 1;
  Expect(survivor, "lockappend TAG=" + Tag(next) + " N=" + Number(next), Number(next));
  Expect(survivor, "find " + Tag(next), "1 " + Number(next));
  // The survivor's append mended what the killed one left.
  ExpectMended(Joined(peers), next);
  FinishLiving(peers);
  ExpectNoRecordLost(next);
}

INSTANTIATE_TEST_SUITE_P(Splits, SplitKillTest, ::testing::ValuesIn(SplitCases()));

// A record whose key changes leaves its old key before it gets the new one: a kill in between
// leaves the changing stamp, and the survivor's next write rebuilds the index in place.
TEST_F(CrashTest, AKillInTheMiddleOfAKeyChangeIsMendedByTheNextWriter) {
  // The changing stamp, the old key's leaf, the new key's leaf, the header.
  for (int killedAt = 1; killedAt <= 4; ++killedAt) {
    SCOPED_TRACE(killedAt);
    WriteTable();
    Grow(40);
    PeerGroup peers(temp.path());
    PeerProcess& survivor = JoinedWithTags(peers);
    PeerProcess& killed = JoinedWithTags(peers);
    Expect(killed, "go 3", "3");
    Expect(killed, "rlock", "1");
    Expect(killed, "faultafter " + Number(killedAt) + " tags.NDX kill", "-");
    killed.Send("replace TAG=A3");
    ASSERT_FALSE(killed.AwaitStop());
    for (int n = 1; n <= 40; ++n)
      if (n != 3) Expect(survivor, "find " + TagOf(n), "1 " + Number(n));
    Expect(survivor, "lockappend TAG=" + Tag(41) + " N=41", "41");
    ExpectMended(Joined(peers), 41, 3, "A3");
    FinishLiving(peers);
    ExpectNoRecordLost(41);
  }
}

// A rewrite killed right after its record, before any index write: the changing stamp went on
// first, so the next program rebuilds the index and finds the record by its new key.
TEST_F(CrashTest, ARewriteKilledAfterItsRecordIsMendedByTheNextProgram) {
  Grow(10);
  PeerGroup peers(temp.path());
  PeerProcess& killed = JoinedWithTags(peers);
  Expect(killed, "go 3", "3");
  Expect(killed, "rlock", "1");
  Expect(killed, "faultafter 1 shared.dbf kill", "-");
  killed.Send("replace TAG=A3");
  ASSERT_FALSE(killed.AwaitStop());
  ExpectMended(Joined(peers), 10, 3, "A3");
  FinishLiving(peers);
  ExpectNoRecordLost(10);
}

// Killed after its record was written and before its key: the index lacks a record, which its
// stamp shows; the survivor's next write adds the missing key before its own.
TEST_F(CrashTest, AKillBetweenTheRecordAndItsKeyIsRolledForwardByTheNextWriter) {
  Grow(5);
  PeerGroup peers(temp.path());
  PeerProcess& survivor = JoinedWithTags(peers);
  PeerProcess& killed = JoinedWithTags(peers);
  Expect(killed, "faultafter 1 shared.dbf kill", "-");
  killed.Send("lockappend TAG=" + Tag(6) + " N=6");
  ASSERT_FALSE(killed.AwaitStop());
  Expect(survivor, "lockappend TAG=" + Tag(7) + " N=7", "7");
  Expect(survivor, "find " + Tag(7), "1 7");
  Expect(survivor, "find " + Tag(6), "1 6");
  ExpectMended(Joined(peers), 7);
  FinishLiving(peers);
  ExpectNoRecordLost(7);
}

// Killed in the middle of shared appends, after a record and before the header's count: the
// next exclusive user counts the record and appends after it.
TEST_F(CrashTest, TheNextExclusiveUserKeepsTheRecordsOfAKilledAppender) {
  PeerGroup peers(temp.path());
  PeerProcess& killed = Joined(peers);
  // Each append writes its record, then the header's count: the fifth write is the third record.
  Expect(killed, "faultafter 5 shared.dbf kill", "-");
  for (int n = 6; n <= 8; ++n) killed.Send("lockappend TAG=" + Tag(n) + " N=" + Number(n));
  ASSERT_FALSE(killed.AwaitStop());
  EXPECT_EQ(static_cast<unsigned char>(Contents(table_)[4]), 7) << "the header counts two of the three";
  std::vector<std::string> warnings;
  ErrorHookTable.Warning = [&](std::uint16_t, const std::string& message) { warnings.push_back(message); };
  Use(table_ + " EXCLUSIVE", nullptr, 0);
  ErrorHookTable.Warning = nullptr;
  EXPECT_EQ(RecCount(), 8u);
  EXPECT_EQ(warnings.size(), 1u);
  ClearRecord();
  SetTypedFieldText(1, "NEW");
  Append();
  EXPECT_EQ(RecNo(), 9u);
  Go(8);
  EXPECT_EQ(RTrimStr(TypedFieldText(1)), Tag(8));
  CloseArea();
  if (HasPerlXBase()) {
    const ToolResult dump = RunTool("dbf_dump " + table_);
    EXPECT_EQ(std::count(dump.output.begin(), dump.output.end(), '\n'), 9) << dump.output;
  }
}

}  // namespace
}  // namespace xbase
