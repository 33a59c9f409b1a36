// Index files shared by separate programs through the table's semaphore file: peers (tools/peer)
// open one table with its indexes and are driven step by step, with lock tries and the read
// timeout set short; the test reads the semaphore file's first 4 bytes and checks the files with the
// library, Perl's XBase and xbase64's checkndx.

#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <cstdlib>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "tests/xbase/multiprocess/SharedIndexTest.h"
#include "tests/xbase/multiprocess/WriteFaultEnvironment.h"

namespace xbase {
namespace {

using IndexSharingTest = SharedIndexTest;

// A key written between a program's opening of the table and of its index points to a record
// the program did not count when it opened the table.
TEST_F(IndexSharingTest, AnIndexOpenedAfterAnotherPeersAppendFindsTheNewRecord) {
  PeerGroup peers(temp.path());
  PeerProcess& a = Joined(peers);
  Expect(a, "index TAG TO tags", "1");
  PeerProcess& b = Joined(peers);
  Expect(a, "lockappend TAG=NEW1 N=6", "6");
  Expect(b, "setindex tags", "1");
  Expect(b, "find NEW1", "1 6");
  Expect(b, "list", "6,1,2,3,4,5");
}

TEST_F(IndexSharingTest, APeerSeesAnotherPeersNewKeysWithoutReopening) {
  PeerGroup peers(temp.path());
  PeerProcess& a = Joined(peers);
  Expect(a, "index TAG TO tags", "1");
  PeerProcess& b = Joined(peers);
  Expect(b, "setindex tags", "1");
  EXPECT_EQ(Read(), (SemaphoreCounts{2, 0, 0}));
  Expect(b, "find NEW1", "0 6");
  Expect(a, "lockappend TAG=NEW1 N=6", "6");
  EXPECT_EQ(Read(), (SemaphoreCounts{2, 0, 1}));
  Expect(b, "find NEW1", "1 6");
  Expect(a, "lockappend TAG=NEW2 N=7", "7");
  Expect(a, "lockappend TAG=A0 N=8", "8");
  EXPECT_EQ(Read(), (SemaphoreCounts{2, 0, 3}));
  Expect(b, "find A0", "1 8");
  Expect(b, "list", "8,6,7,1,2,3,4,5");
  // B's own writes reach A the same way.
  Expect(b, "go 3", "3");
  Expect(b, "rlock", "1");
  Expect(b, "replace TAG=ZZ", "3");
  Expect(b, "unlock", "-");
  Expect(a, "find ZZ", "1 3");
  EXPECT_EQ(Read(), (SemaphoreCounts{2, 0, 4}));
}

TEST_F(IndexSharingTest, ANodeCacheIsEmptiedByAnotherPeersWrite) {
  PeerGroup peers(temp.path());
  PeerProcess& a = Joined(peers);
  Expect(a, "index TAG TO tags", "1");
  PeerProcess& b = Joined(peers);
  Expect(b, "nodecache on", "-");
  Expect(b, "setindex tags", "1");
  // Enough keys for a tree of several levels, every node of it in B's cache.
  a.Send("semtries 40 5");
  for (int i = 0; i < 300; ++i) a.Send("lockappend TAG=A" + std::to_string(1000 + i) + " N=" + std::to_string(i));
  for (int i = 0; i < 301; ++i) ASSERT_EQ(a.Receive().code, 0);
  Expect(b, "find A1150", "1 156");
  Expect(b, "list", [] {
    std::string list;
    for (int r = 6; r <= 305; ++r) list += std::to_string(r) + ",";
    return list + "1,2,3,4,5";
  }());
  Expect(a, "lockappend TAG=A0999 N=0", "306");
  Expect(b, "find A0999", "1 306");
  Expect(a, "go 156", "156");
  Expect(a, "rlock", "1");
  Expect(a, "replace TAG=ZZ", "156");
  Expect(b, "find A1150", "0 307");
  Expect(b, "find ZZ", "1 156");
}

TEST_F(IndexSharingTest, WritersWaitForReadersAndReadersForWriters) {
  PeerGroup peers(temp.path());
  PeerProcess& a = Joined(peers);
  Expect(a, "index TAG TO tags", "1");
  PeerProcess& b = Joined(peers);
  Expect(b, "setindex tags", "1");
  // A writer waits while a reader holds its bracket, and goes on when it ends.
  Expect(b, "read on", "-");
  EXPECT_EQ(Read(), (SemaphoreCounts{2, 1, 0}));
  a.Send("lockappend TAG=W1 N=6");
  Expect(b, "read off", "-");
  const PeerAnswer written = a.Receive();
  EXPECT_EQ(written.code, 0);
  EXPECT_EQ(written.result, "6");
  // Past the read timeout the writer gives up with the timeout text.
  Expect(b, "read on", "-");
  const PeerAnswer timedOut = a.Ask("lockappend TAG=W2 N=7");
  EXPECT_EQ(timedOut.code, 1202);
  EXPECT_NE(timedOut.result.find("1 second timeout, cannot read: " + Semaphore()), std::string::npos)
      << timedOut.result;
  Expect(b, "read off", "-");
  Expect(a, "reccount", "6");
  // A reader during a held write cannot register.
  Expect(a, "write on", "-");
  EXPECT_EQ(Read(), (SemaphoreCounts{2, 1, 1}));
  const PeerAnswer refused = b.Ask("find W1");
  EXPECT_EQ(refused.code, 1202);
  EXPECT_NE(refused.result.find("Cannot lock index semaphore file: " + Semaphore() + " INCREAD"),
            std::string::npos)
      << refused.result;
  Expect(a, "write off", "-");
  EXPECT_EQ(Read(), (SemaphoreCounts{2, 0, 2}));
  Expect(b, "find W1", "1 6");
}

// A program killed while it is counted, as a reader or as the writer, holds nobody up: the
// kernel drops its locks, and the next writer counts only the living.
TEST_F(IndexSharingTest, AProgramKilledWhileCountedHoldsNobodyUp) {
  PeerGroup peers(temp.path());
  PeerProcess& b = Joined(peers);
  Expect(b, "index TAG TO tags", "1");
  int records = 5;
  for (const char* bracket : {"read on", "write on"}) {
    SCOPED_TRACE(bracket);
    PeerProcess& a = Joined(peers);
    Expect(a, "setindex tags", "1");
    const std::string killed = std::to_string(++records);
    Expect(a, "lockappend TAG=K" + killed + " N=" + killed, killed);
    Expect(a, bracket, "-");
    EXPECT_EQ(Read().readers, 1);
    a.Kill(SIGKILL);
    Expect(b, "find K" + killed, "1 " + killed);
    const std::string survivor = std::to_string(++records);
    Expect(b, "lockappend TAG=B" + survivor + " N=" + survivor, survivor);
    const SemaphoreCounts counters = Read();
    EXPECT_EQ(counters.logins, 1);
    EXPECT_EQ(counters.readers, 0);
  }
  Expect(b, "list", "7,9,6,8,1,2,3,4,5");
  EXPECT_EQ(testing::ReadNdxTree(At("tags.NDX")).fault, "");
  ExpectPerlReads(At("tags.NDX"), records);
  // The last living program out erases the file.
  Expect(b, "closeindex", "-");
  EXPECT_FALSE(std::filesystem::exists(Semaphore()));
}

// B opens the index while A is between the first node write of a root split and its header.
// B waits for A's write to end before it reads the header, so it never writes back the header
// it would have read in the middle: the split is kept, and A's later keys with it.
TEST_F(IndexSharingTest, AnIndexOpenedInTheMiddleOfAnotherProgramsWriteKeepsThatWrite) {
  {
    Use(table_ + " EXCLUSIVE", nullptr, 0);
    // 31 keys fill the root leaf of a C(8) index: the next one splits it.
    for (int n = 6; n <= 31; ++n) {
      ClearRecord();
      SetTypedFieldText(1, "T" + std::to_string(n));
      SetTypedFieldText(2, std::to_string(n));
      Append();
    }
    MakeIndex("tags", "TAG", false, 0, false, false, nullptr, 0);
    MakeIndex("nums", "N", false, 0, false, false, nullptr, 0);
    CloseArea();
  }
  PeerGroup peers(temp.path());
  PeerProcess& a = Joined(peers);
  Expect(a, "setindex tags", "1");
  PeerProcess& b = Joined(peers);
  Expect(b, "semtries 4000 5", "-");
  Expect(b, "readtimeout 20", "-");
  Expect(b, "setindex nums", "1");  // B is logged in: its next open reads the header at once
  Expect(a, "faultafter 1 tags.NDX stop", "-");
  a.Send("lockappend TAG=A32 N=32");
  ASSERT_TRUE(a.AwaitStop());
  b.Send("indexto 2 tags");
  b.AwaitLockWait();
  a.Continue();
  EXPECT_EQ(a.Receive().code, 0);
  const PeerAnswer opened = b.Receive();
  EXPECT_EQ(opened.code, 0) << opened.result;
  for (int n = 33; n <= 80; ++n) Expect(a, "lockappend TAG=A" + std::to_string(n) + " N=" + std::to_string(n), std::to_string(n));
  Expect(b, "order 2", "2");
  Expect(b, "find A80", "1 80");
  Expect(b, "find T1", "1 1");
  for (PeerProcess* peer : {&a, &b}) peer->Finish();
  const auto keys = Walked({"tags"});
  EXPECT_EQ(keys.at("tags").size(), 80u);
  EXPECT_EQ(testing::ReadNdxTree(At("tags.NDX")).fault, "");
  ExpectCheckndx(table_, At("tags.NDX"), 80);
  ExpectPerlReads(At("tags.NDX"), 80);
}

// A write whose lock is not granted (a reader holds the index past the time-out) writes
// nothing when the error hook returns: no record, no key, no step of the generation, and the
// next write after the reader has gone is whole.
TEST_F(IndexSharingTest, AWriteWithoutItsLockWritesNothing) {
  PeerGroup peers(temp.path());
  PeerProcess& b = Joined(peers);
  Expect(b, "index TAG TO tags", "1");
  int reports = 0;
  ErrorCallback = [&] { ++reports; };
  SemaphoreLockTries = TableLockTries = 40;
  SemaphorePauseMs = 5;
  ReadTimeoutSeconds = 1;
  Use(table_, nullptr, 0);
  ASSERT_TRUE(SetIndexTo("tags", 1));
  Expect(b, "read on", "-");
  const std::string tableBefore = Contents(table_), indexBefore = Contents(At("tags.NDX"));
  const SemaphoreCounts countersBefore = Read();
  ASSERT_TRUE(ALock());
  ClearRecord();
  SetTypedFieldText(1, "W1");
  Append();
  EXPECT_EQ(ErrorCode, 1202);
  EXPECT_NE(LastErrorMessage.find("The database is busy"), std::string::npos) << LastErrorMessage;
  EXPECT_EQ(reports, 1);
  EXPECT_EQ(Contents(table_), tableBefore);
  EXPECT_EQ(Contents(At("tags.NDX")), indexBefore);
  EXPECT_EQ(Read(), countersBefore);
  Expect(b, "read off", "-");
  Append();
  EXPECT_EQ(ErrorCode, 0);
  Unlock();
  EXPECT_EQ(Read().generation, countersBefore.generation + 1);
  Expect(b, "find W1", "1 6");
  CloseArea();
  ErrorCallback = nullptr;
}

// A rebuild of a shared index goes on in the same file: killed half-way, it leaves the changing
// stamp, and the next program to open the index finishes it.
TEST_F(IndexSharingTest, ARebuildKilledHalfWayIsFinishedByTheNextProgram) {
  PeerGroup peers(temp.path());
  PeerProcess& a = Joined(peers);
  Expect(a, "index TAG TO tags", "1");
  const std::string before = Contents(At("tags.NDX"));
  for (int killedAt = 1; killedAt <= 2; ++killedAt) {
    SCOPED_TRACE(killedAt);
    PeerProcess& killed = Joined(peers);
    Expect(killed, "setindex tags", "1");
    Expect(killed, "faultafter " + std::to_string(killedAt) + " tags.NDX kill", "-");
    killed.Send("reindex");
    EXPECT_FALSE(killed.AwaitStop());
    EXPECT_EQ(testing::ReadNdxTree(At("tags.NDX")).stamp, 0xFFFFFFFF) << "the changing stamp is on";
    Expect(a, "find T4", "1 4");
    PeerProcess& next = Joined(peers);
    Expect(next, "setindex tags", "1");
    Expect(next, "find T4", "1 4");
    EXPECT_EQ(Contents(At("tags.NDX")), before);
  }
}

TEST_F(IndexSharingTest, FourPeersAppendWithTwoOrdersOpen) {
  {
    Use(table_ + " EXCLUSIVE", nullptr, 0);
    MakeIndex("tags", "TAG", false, 0, false, false, nullptr, 0);
    MakeIndex("nums", "N", false, 0, false, false, nullptr, 0);
    CloseArea();
  }
  PeerGroup peers(temp.path());
  const int perPeer = 200;
  for (int p = 0; p < 4; ++p) {
    PeerProcess& peer = Joined(peers);
    Expect(peer, "semtries 2000 1", "-");
    Expect(peer, "readtimeout 20", "-");
    Expect(peer, "setindex tags nums", "1");
  }
  EXPECT_EQ(Read().logins, 4);
  // Every peer gets all its appends at once, and they run side by side.
  for (int p = 0; p < 4; ++p) {
    for (int i = 0; i < perPeer; ++i) {
      const int n = 100 + p * perPeer + i;
      peers[p].Send("lockappend TAG=P" + std::to_string(p) + "_" + std::to_string(i) + " N=" + std::to_string(n));
    }
  }
  for (int p = 0; p < 4; ++p) {
    for (int i = 0; i < perPeer; ++i) {
      const PeerAnswer answer = peers[p].Receive();
      ASSERT_EQ(answer.code, 0) << "peer " << p << " append " << i << ": " << answer.result;
    }
  }
  const SemaphoreCounts counters = Read();
  EXPECT_EQ(counters.readers, 0);
  EXPECT_EQ(counters.generation, 4 * perPeer);
  for (int p = 0; p < 4; ++p) peers[p].Finish();
  EXPECT_FALSE(std::filesystem::exists(Semaphore()));

  const int records = 5 + 4 * perPeer;
  const auto keys = Walked({"tags", "nums"});
  for (const auto& [file, list] : keys) {
    SCOPED_TRACE(file);
    EXPECT_EQ(list.size(), static_cast<std::size_t>(records));
    EXPECT_EQ(std::set<std::string>(list.begin(), list.end()).size(), static_cast<std::size_t>(records));
    const testing::NdxTree tree = testing::ReadNdxTree(At(file + ".NDX"));
    EXPECT_EQ(tree.fault, "");
    ExpectCheckndx(table_, At(file + ".NDX"), records);
    ExpectPerlReads(At(file + ".NDX"), records);
  }
}

// A program that stays logged in sees the others' writes however many they make: the 16-bit
// generation comes round to the one it last saw after 65,536 writes, the whole one does not.
TEST_F(IndexSharingTest, AProgramSeesTheOthersWritesAfterTheLowGenerationComesRound) {
  PeerGroup peers(temp.path());
  PeerProcess& a = Joined(peers);
  Expect(a, "index TAG TO tags", "1");
  PeerProcess& b = Joined(peers);
  Expect(b, "nodecache on", "-");
  Expect(b, "setindex tags", "1");
  Expect(b, "find NEW1", "0 6");
  Expect(a, "lockappend TAG=NEW1 N=6", "6");
  Expect(a, "writes 65535", "-");
  EXPECT_EQ(Read().generation, 0);
  Expect(b, "find NEW1", "1 6");
  Expect(b, "lockappend TAG=B7 N=7", "7");
  Expect(a, "find B7", "1 7");
  for (PeerProcess* peer : {&a, &b}) peer->Finish();
  EXPECT_EQ(Walked({"tags"}).at("tags").size(), 7u);
  EXPECT_EQ(testing::ReadNdxTree(At("tags.NDX")).fault, "");
}

// The semaphore file deleted (a clean-up of lock files) or cut to nothing (a folder restored
// over it) under programs logged in: the programs that held it follow the file at the path at
// their next bracket and read their headers again, so that they exclude one another still and
// no key is lost; none of them dies.
TEST_F(IndexSharingTest, ProgramsFollowTheirSemaphoreFileWhenItIsDeletedOrCut) {
  const std::vector<std::pair<const char*, std::function<void(const std::string&)>>> faults = {
      {"deleted", [](const std::string& file) { std::filesystem::remove(file); }},
      {"cut", [](const std::string& file) { std::filesystem::resize_file(file, 0); }},
  };
  for (const auto& [name, fault] : faults) {
    SCOPED_TRACE(name);
    WriteTable();
    PeerGroup peers(temp.path());
    PeerProcess& a = Joined(peers);
    Expect(a, "index TAG TO tags", "1");
    PeerProcess& b = Joined(peers);
    Expect(b, "nodecache on", "-");
    Expect(b, "setindex tags", "1");
    Expect(b, "find T1", "1 1");
    fault(Semaphore());
    Expect(b, "find T2", "1 2");
    // A newcomer logs in to the file at the path and splits the root with its keys.
    PeerProcess& c = Joined(peers);
    Expect(c, "semtries 400 5", "-");
    Expect(c, "setindex tags", "1");
    int records = 5;
    for (int n = 0; n < 40; ++n) {
      const std::string record = std::to_string(++records);
      Expect(c, "lockappend TAG=C" + record + " N=" + record, record);
    }
    // A reader that only reads learns of the move from the first of its fellows to write (or
    // within a second).
    Expect(a, "lockappend TAG=P46 N=46", "46");
    Expect(b, "find C20", "1 20");
    Expect(b, "lockappend TAG=P47 N=47", "47");
    records += 2;
    Expect(c, "find P46", "1 46");
    Expect(b, "find P47", "1 47");
    for (int p = 0; p < 3; ++p) EXPECT_EQ(peers[p].Finish(), 0);
    const auto keys = Walked({"tags"});
    EXPECT_EQ(std::set<std::string>(keys.at("tags").begin(), keys.at("tags").end()).size(),
              static_cast<std::size_t>(records));
    EXPECT_EQ(testing::ReadNdxTree(At("tags.NDX")).fault, "");
    ExpectPerlReads(At("tags.NDX"), records);
    std::filesystem::remove(At("tags.NDX"));
  }
}

// A full disk when a semaphore file cut short must be written whole again: the write that meets
// it answers the disk's error and writes nothing, the program lives on, and once there is room
// its next write is whole and seen by the others.
TEST_F(IndexSharingTest, AFullDiskWhileTheCutSemaphoreFileIsWrittenAgainIsAnError) {
  PeerGroup peers(temp.path());
  PeerProcess& a = Joined(peers);
  Expect(a, "index TAG TO tags", "1");
  // B's first write to the file is its log-in's; its second, the one after the cut, fails.
  PeerProcess* b = nullptr;
  {
    const WriteFaultEnvironment full(
        {{"WRITEFAULT_FILE", "shared.@S@"}, {"WRITEFAULT_AT", "2"}, {"WRITEFAULT_DO", "enospc1"}});
    b = &Joined(peers);
  }
  Expect(*b, "setindex tags", "1");
  std::filesystem::resize_file(Semaphore(), 0);
  Expect(*b, "lockappend TAG=B6 N=6",
         "raised Error # 101 (Disk write error (probable cause: Disk Full).)  Cannot write to: " + Semaphore() +
             " LOCKSEMAPHORE",
         101);
  Expect(a, "reccount", "5");
  Expect(*b, "lockappend TAG=B6 N=6", "6");
  Expect(a, "find B6", "1 6");
  Expect(a, "lockappend TAG=A7 N=7", "7");
  Expect(*b, "find A7", "1 7");
  for (int p = 0; p < 2; ++p) EXPECT_EQ(peers[p].Finish(), 0);
  EXPECT_EQ(Walked({"tags"}).at("tags").size(), 7u);
}

// A program stopped inside its write (a debugger, a frozen desktop) keeps the others out, and
// every time-out they meet, reading, writing or logging in, says that the database is busy.
TEST_F(IndexSharingTest, AProgramStoppedInsideItsWriteMakesTheOthersBusy) {
  PeerGroup peers(temp.path());
  PeerProcess& a = Joined(peers);
  Expect(a, "index TAG TO tags", "1");
  PeerProcess& b = Joined(peers);
  Expect(b, "setindex tags", "1");
  Expect(a, "faultafter 1 tags.NDX stop", "-");
  a.Send("lockappend TAG=S6 N=6");
  ASSERT_TRUE(a.AwaitStop());
  PeerProcess& c = Joined(peers);
  const std::vector<std::pair<PeerProcess*, std::string>> waits = {
      {&b, "find T1"}, {&b, "write on"}, {&c, "setindex tags"}};
  for (const auto& [peer, command] : waits) {
    const PeerAnswer answer = peer->Ask(command);
    EXPECT_EQ(answer.code, 1202) << command;
    EXPECT_NE(answer.result.find("The database is busy: another program is using it."), std::string::npos)
        << answer.result;
    for (const char* misleading : {"SHARE.EXE", "Network lock limit", "corrupt", "damaged"})
      EXPECT_EQ(answer.result.find(misleading), std::string::npos) << answer.result;
  }
  a.Continue();
  EXPECT_EQ(a.Receive().code, 0);
  Expect(b, "find S6", "1 6");
}

TEST_F(IndexSharingTest, LoggingInAndOutAndFilesInUse) {
  PeerGroup peers(temp.path());
  PeerProcess& a = Joined(peers);
  Expect(a, "index TAG TO tags", "1");
  PeerProcess& b = Joined(peers);
  Expect(b, "setindex tags", "1");
  const std::string before = Contents(At("tags.NDX"));
  // A new build does not replace the file under the other peer; the build that is refused
  // leaves the orders B had. A rebuild goes on in the same file, which A keeps reading.
  Expect(b, "index N TO tags", "1", 225);
  Expect(b, "find T2", "1 2");
  Expect(b, "reindex", "1");
  EXPECT_EQ(Contents(At("tags.NDX")), before);
  Expect(a, "find T3", "1 3");
  // The last one out erases the semaphore file.
  Expect(b, "closeindex", "-");
  EXPECT_EQ(Read().logins, 1);
  Expect(a, "closeindex", "-");
  EXPECT_FALSE(std::filesystem::exists(Semaphore()));
  Expect(a, "close", "-");
  Expect(b, "close", "-");
  // An exclusive area makes none.
  PeerProcess& c = Joined(peers, " EXCLUSIVE");
  Expect(c, "setindex tags", "1");
  Expect(c, "find T2", "1 2");
  EXPECT_FALSE(std::filesystem::exists(Semaphore()));
}

}  // namespace
}  // namespace xbase
