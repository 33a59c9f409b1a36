// TOvFileDataSet without indexes: opening (alias, sharing, creation, read-only), the locks, the
// locked-write loop with its events, and memo fields through TOvBlobStream.
//
// A second work area of this process stands in for another program: each area opens the table
// on its own, so their locks conflict as two programs' do.

#include "xbase/dataset/uovfds.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>

#include "platform/db/DbErrors.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/xbase/dataset/DatasetTest.h"
#include "xbase/index/ovndx.h"

namespace xbase {
namespace {

using platform::db::dsBrowse;
using platform::db::dsEdit;
using platform::db::dsInsert;
using platform::db::EDatabaseError;

// Each test has its own TOvDbf in `data`, named PEOPLE before anything opens, and writes its
// tables through DatasetTest's Write and At. The free functions Select, Go, RLock, Unlock and
// RecCount act on the selected work area, so tests select area 20 again before using them whenever
// `data` was used in between.
class UOvFDsTest : public DatasetTest {
 protected:
  void SetUp() override {
    DatasetTest::SetUp();
    // The name set here is the alias the table opens under, as OpensSharedUnderItsNameAsAlias
    // checks.
    data.SetName("PEOPLE");
  }

  // Returns the path of people.dbf holding `count` records, ready for SetDbfFileName and
  // OpenElsewhere.
  std::string WritePeople(int count) { return Write("people.dbf", People(count).Bytes()); }

  // Opens the table again in area `area` of this process, as another program would.
  static void OpenElsewhere(const std::string& path, std::uint8_t area = 20, const std::string& options = "") {
    Select(area);
    // The alias is OTHER plus the area number, so it does not clash with PEOPLE; for area 20 and
    // no options the command reads "<path> ALIAS OTHER20", and any options go right after the
    // path.
    Use(path + options + " ALIAS OTHER" + std::to_string(area), nullptr, 0);
  }

  // A table of notes with a memo field, made by the dataset from DbfFields.
  void OpenNotes() {
    // Each entry reads name, type, length, decimals: NAME is 8 characters and NOTE a memo of width
    // 10, whose text goes to notes.dbt, the file the full-disk test measures. No notes.dbf is
    // written beforehand, so Open builds the table from these entries.
    data.DbfFields() = {"NAME,C,8,0", "NOTE,M,10,0"};
    data.SetDbfFileName(At("notes.dbf"));
    data.Open();
  }

  TOvDbf data;
};

TEST_F(UOvFDsTest, OpensSharedUnderItsNameAsAlias) {
  const std::string path = WritePeople(2);
  data.SetDbfFileName(path);
  data.Open();
  EXPECT_EQ(AliasOfCurrent(), "PEOPLE");
  EXPECT_FALSE(WorkArea(CurrentArea())->ExclusiveFlag);
  // Opening without exclusive leaves the file shared: a second area opens the same path and counts
  // both records.
  OpenElsewhere(path);
  EXPECT_EQ(RecCount(), 2u);
}

TEST_F(UOvFDsTest, ExclusiveReopensAndKeepsOthersOut) {
  const std::string path = WritePeople(2);
  data.SetDbfFileName(path);
  data.Open();
  data.Next();
  // Turning exclusive on while the dataset is open reopens it: it stays active with a current
  // record, and the other area's open is refused with EOrvelError, leaving ErrorCode at 32.
  data.SetExclusive(true);
  EXPECT_TRUE(data.Active());
  EXPECT_EQ(data.GetFieldText("NAME"), "A       ");
  EXPECT_THROW(OpenElsewhere(path), EOrvelError);
  EXPECT_EQ(ErrorCode, 32);
  // Turning exclusive off reopens the table shared, so the same open now succeeds.
  data.SetExclusive(false);
  OpenElsewhere(path);
  EXPECT_EQ(RecCount(), 2u);
}

TEST_F(UOvFDsTest, MissingTableCreatedFromDbfFieldsOnlyWhenAsked) {
  data.DbfFields() = {"ENTRY,C,30,0", "MORE,L,1,0"};
  data.SetDbfFileName(At("created.dbf"));
  // With creation off, the missing file makes Open throw and nothing is written to disk; the
  // second Open, with creation on, builds the table from DbfFields with two fields, no records and
  // no message.
  data.SetCreateIfNotFound(false);
  EXPECT_THROW(data.Open(), EOrvelError);
  EXPECT_FALSE(FileFound(At("created.dbf")));

  data.SetCreateIfNotFound(true);
  data.Open();
  EXPECT_EQ(data.FieldCount(), 2);
  EXPECT_EQ(data.RecordCount(), 0);
  EXPECT_TRUE(messages.empty());
}

TEST_F(UOvFDsTest, TableThatCannotBeCreatedIsSaidSoAndTheOpenFails) {
  // This entry lacks its decimals part, unlike every other definition here; creation fails, one
  // message names the file in quotes, Open throws and the dataset stays inactive.
  data.DbfFields() = {"ENTRY,C,30"};
  data.SetDbfFileName(At("bad.dbf"));
  EXPECT_THROW(data.Open(), EOrvelError);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], "Could not create \"" + At("bad.dbf") + "\"");
  EXPECT_FALSE(data.Active());
}

TEST_F(UOvFDsTest, ReadOnlyReadsAndRefusesEdits) {
  const std::string path = WritePeople(2);
  // ReadOnly is set before Open: reading works, Edit throws EDatabaseError and leaves the state at
  // dsBrowse, and another area can still open the file.
  data.SetReadOnly(true);
  data.SetDbfFileName(path);
  data.Open();
  EXPECT_EQ(data.GetFieldText("NAME"), "A       ");
  EXPECT_THROW(data.Edit(), EDatabaseError);
  EXPECT_EQ(data.State(), dsBrowse);
  OpenElsewhere(path);
  EXPECT_EQ(RecCount(), 2u);
}

TEST_F(UOvFDsTest, LocksOfTheTable) {
  const std::string path = WritePeople(3);
  data.SetDbfFileName(path);
  data.Open();
  OpenElsewhere(path);
  // Next puts the dataset on record 2, as the other area's refusal there and its success on record
  // 1 show; a record lock in one area does not block a different record in the other.
  data.Next();
  ASSERT_TRUE(data.RLock());
  Select(20);
  Go(2);
  EXPECT_FALSE(xbase::RLock());
  Go(1);
  EXPECT_TRUE(xbase::RLock());
  Unlock();
  EXPECT_FALSE(data.ALock());  // while it holds record locks
  // Releasing record 2 here is what lets the other area lock it below.
  data.UnLock();
  Select(20);
  Go(2);
  EXPECT_TRUE(xbase::RLock());
  Unlock();

  // While the dataset holds the table lock, the other area's FLock fails; once FUnLock releases
  // it, the other area can take the table lock itself.
  ASSERT_TRUE(data.FLock());
  Select(20);
  EXPECT_FALSE(xbase::FLock());
  EXPECT_TRUE(xbase::ALock());  // the table lock is beside the append lock
  Unlock();
  data.FUnLock();
  Select(20);
  EXPECT_TRUE(xbase::FLock());
  FUnlock();
}

// Each write of the dataset while another program holds the lock it needs.
struct LockedWriteCase {
  // The name gives the test its suffix, the operation is the text in brackets of the "Lock failed
  // [...]" error, and the event is the handler member the dataset calls when that lock is refused.
  const char* name;
  const char* operation;
  bool appendLock;  // the other program holds the append lock, else record 1's lock
  // This is a pointer to member, so the tests assign the handler with data.*event, whichever of
  // the three events the case names.
  TOvLockFailedEvent TOvFileDataSet::*event;
  // Runs the whole write on the dataset; the lock is taken inside Post for an edit or insert, and
  // inside Delete.
  std::function<void(TOvDbf&)> write;
};

// Insert needs the append lock. Post and Delete need the lock of record 1, the record the dataset
// stands on after Open.
const LockedWriteCase kLockedWrites[] = {
    {"Post", "Post", false, &TOvFileDataSet::OnRLockFailedOnPost,
     [](TOvDbf& data) {
       data.Edit();
       data.FieldByName("NAME").SetAsString("CHANGED");
       data.Post();
     }},
    {"Insert", "Insert", true, &TOvFileDataSet::OnALockFailedOnInsert,
     [](TOvDbf& data) {
       data.Append();
       data.FieldByName("NAME").SetAsString("NEW");
       data.Post();
     }},
    {"Delete", "Delete", false, &TOvFileDataSet::OnRLockFailedOnDelete, [](TOvDbf& data) { data.Delete(); }},
};

class LockedWriteTest : public UOvFDsTest, public testing::WithParamInterface<LockedWriteCase> {
 protected:
  // Area 20 opens the same table, goes to record 1 and takes the append lock or record 1's lock as
  // the case says, so the dataset's write is refused.
  void HoldLockElsewhere(const std::string& path) {
    OpenElsewhere(path);
    Go(1);
    ASSERT_TRUE(GetParam().appendLock ? xbase::ALock() : xbase::RLock());
  }
};

TEST_P(LockedWriteTest, RefusedLockWritesNothingAndRaises) {
  const std::string path = WritePeople(2);
  data.SetDbfFileName(path);
  data.Open();
  HoldLockElsewhere(path);
  // Raw bytes of the file, compared after the refused write to show that nothing reached disk.
  const std::string before = Contents(path);
  try {
    GetParam().write(data);
    // Reached only when the write returned without throwing.
    FAIL() << "the write went through";
  } catch (const EDatabaseError& e) {
    EXPECT_EQ(std::string(e.what()), "Lock failed [" + std::string(GetParam().operation) + "]");
  }
  // With no handler assigned, the refusal is also reported once in messages, with the same text as
  // the exception.
  EXPECT_EQ(messages, std::vector<std::string>{"Lock failed [" + std::string(GetParam().operation) + "]"});
  EXPECT_EQ(Contents(path), before);
  // A refused Post or Insert leaves the record in dsEdit or dsInsert; Delete starts no edit, so
  // its state is not checked.
  if (GetParam().name != std::string("Delete")) {
    EXPECT_TRUE(data.State() == dsEdit || data.State() == dsInsert) << "the edit stays";
  }
}

TEST_P(LockedWriteTest, HandlerThatAsksAgainGetsTheLockOnceItIsFree) {
  const std::string path = WritePeople(2);
  data.SetDbfFileName(path);
  data.Open();
  HoldLockElsewhere(path);
  const std::string before = Contents(path);
  int calls = 0;
  // Each refusal calls the handler with the dataset as sender and retry false; setting retry asks
  // for the lock again. Trace: the first refusal retries while area 20 still holds the lock, the
  // second frees it, and the third attempt succeeds, so calls ends at 2.
  data.*(GetParam().event) = [&](TOvFileDataSet& sender, bool& retry) {
    EXPECT_EQ(&sender, &data);
    EXPECT_FALSE(retry);
    // The other program lets go after the second refusal.
    if (++calls == 2) {
      Select(20);
      // Unlock drops whichever lock area 20 holds, whether record or append.
      Unlock();
    }
    retry = true;
  };
  GetParam().write(data);
  EXPECT_EQ(calls, 2);
  // A retried write that succeeds reports nothing, returns to dsBrowse and changes the file.
  EXPECT_TRUE(messages.empty());
  EXPECT_EQ(data.State(), dsBrowse);
  EXPECT_NE(Contents(path), before);
  // The write gave its lock back.
  Select(20);
  Go(1);
  EXPECT_TRUE(xbase::RLock());
}

TEST_P(LockedWriteTest, HandlerThatGivesUpLeavesTheWriteUndone) {
  const std::string path = WritePeople(2);
  data.SetDbfFileName(path);
  data.Open();
  HoldLockElsewhere(path);
  int calls = 0;
  // The handler leaves retry false, so the first refusal ends the write with EDatabaseError; with
  // a handler present, nothing goes to messages.
  data.*(GetParam().event) = [&](TOvFileDataSet&, bool&) { ++calls; };
  EXPECT_THROW(GetParam().write(data), EDatabaseError);
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(messages.empty());
}

// Each case runs all three tests, named after its name field, such as
// Writes/LockedWriteTest.HandlerThatGivesUpLeavesTheWriteUndone/Delete.
INSTANTIATE_TEST_SUITE_P(Writes, LockedWriteTest, testing::ValuesIn(kLockedWrites),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(UOvFDsTest, MemoWrittenAndReadThroughTheStream) {
  OpenNotes();
  data.Append();
  data.FieldByName("NAME").SetAsString("CAT");
  data.FieldByName("NOTE").SetAsString("Seen on every\r\nwindowsill");
  data.Post();
  // Close and Open make the second read come from the files rather than the record buffer; the CR
  // LF pair inside the memo comes back unchanged.
  data.Close();
  data.Open();
  EXPECT_EQ(data.FieldByName("NOTE").AsString(), "Seen on every\r\nwindowsill");
  EXPECT_EQ(data.FieldText("NOTE"), "Seen on every\r\nwindowsill");
  // Reading starts no edit.
  EXPECT_EQ(data.State(), dsBrowse);
  EXPECT_FALSE(data.Modified());
}

// Opening a write stream on a browsed record switches the dataset to dsEdit and marks it modified;
// a stream destroyed without writing leaves the memo empty once posted.
TEST_F(UOvFDsTest, WriteStreamWithoutBytesEmptiesTheMemo) {
  OpenNotes();
  data.Append();
  data.FieldByName("NOTE").SetAsString("to be dropped");
  data.Post();
  {
    // The stream lives only inside this block, so its destruction at the closing brace ends the
    // write before Modified is checked.
    auto stream = data.CreateBlobStream(data.FieldByName("NOTE"), platform::db::bmWrite);
    EXPECT_EQ(data.State(), dsEdit);
  }
  EXPECT_TRUE(data.Modified());
  data.Post();
  EXPECT_EQ(data.FieldByName("NOTE").AsString(), "");
  EXPECT_EQ(data.FieldByName("NOTE").AsString(), "");
}

TEST_F(UOvFDsTest, AStreamOnAFullDiskKeepsTheOldMemo) {
  OpenNotes();
  data.Append();
  data.FieldByName("NOTE").SetAsString("the old note");
  data.Post();
  // The limit allows 1000 bytes beyond the memo file's current size, less than the 6000-byte text,
  // so the new memo cannot be written whole.
  const auto memoSize = std::filesystem::file_size(At("notes.dbt"));
  {
    // Room for a part of the new memo only.
    const testing_support::FileSizeLimit limit(memoSize + 1000);
    try {
      // Whether or not the failure surfaces here as an exception, ErrorCode records it, and the
      // Post that follows still leaves the old note after a reopen.
      data.FieldByName("NOTE").SetAsString(std::string(6000, 'n'));
    } catch (const std::exception&) {
      // The failed write, reported.
    }
  }
  EXPECT_NE(ErrorCode, 0);
  data.Post();
  data.Close();
  data.Open();
  EXPECT_EQ(data.FieldByName("NOTE").AsString(), "the old note");
}

TEST_F(UOvFDsTest, OneStreamPerWorkArea) {
  OpenNotes();
  data.Append();
  data.FieldByName("NOTE").SetAsString("first");
  data.Post();
  // An open read stream holds the work area's one memo stream, so reading the field another way
  // throws until the stream is released with reset.
  auto reading = data.CreateBlobStream(data.FieldByName("NOTE"), platform::db::bmRead);
  EXPECT_THROW(data.FieldByName("NOTE").AsString(), EDatabaseError);
  // Five bytes with no terminator, compared through std::string(text, 5).
  char text[5] = {};
  EXPECT_EQ(reading->Read(text, 5), 5);
  EXPECT_EQ(std::string(text, 5), "first");
  reading.reset();
  EXPECT_EQ(data.FieldByName("NOTE").AsString(), "first");
}

// ENTRY C(10) of CATS, CAV, CAT and CAT&, shared, with an index on ENTRY as its controlling
// order: in key order CAT, CAT&, CATS, CAV.
class SeekTest : public UOvFDsTest {
 protected:
  // Records go in as CATS, CAV, CAT, CAT&, each padded to 10 with blanks. IndexOn builds clues.ndx
  // on ENTRY, and hiding deleted records is on for HiddenDeletedRecordsAreNotFound.
  void SetUp() override {
    UOvFDsTest::SetUp();
    DbfImage image;
    image.Field("ENTRY", 'C', 10);
    for (const char* entry : {"CATS", "CAV", "CAT", "CAT&"}) image.Record(std::string(entry) + std::string(10 - std::strlen(entry), ' '));
    data.SetDbfFileName(Write("clues.dbf", image.Bytes()));
    data.SetHideDeletedRecs(true);
    data.Open();
    data.IndexOn("ENTRY", "clues.ndx");
  }

  // Field text without trailing blanks, so "CAT       " compares as "CAT".
  std::string Shown() { return RTrimStr(data.GetFieldText("ENTRY")); }
};

TEST_F(SeekTest, SeeksStandWhereTheirKindSays) {
  enum Kind { kFind, kExact, kNear };
  struct Case {
    Kind kind;
    const char* key;
    bool found;
    const char* shown;
    bool eof;
  };
  // Find matches the key as a prefix, FindExact the whole key, and FindNear stands on the next key
  // when it misses. Traces: FindExact("CA") fails at eof; Find("CA") stands on CAT, the first key
  // starting with CA; FindNear("CAT!") stands on CAT&, since '!' sorts before '&'. A miss at eof
  // still shows CAV, the last key.
  const Case cases[] = {
      {kExact, "CAT", true, "CAT", false},     {kExact, "CATS", true, "CATS", false},
      {kExact, "CA", false, "CAV", true},      {kFind, "CA", true, "CAT", false},
      {kFind, "CAT&", true, "CAT&", false},    {kFind, "CAX", false, "CAV", true},
      {kNear, "CAU", false, "CAV", false},     {kNear, "CAT!", false, "CAT&", false},
      {kNear, "CATS", true, "CATS", false},    {kNear, "ZZZ", false, "CAV", true},
  };
  for (const Case& c : cases) {
    const bool found = c.kind == kFind ? data.Find(c.key) : c.kind == kExact ? data.FindExact(c.key) : data.FindNear(c.key);
    EXPECT_EQ(found, c.found) << c.key;
    EXPECT_EQ(Shown(), c.shown) << c.key;
    EXPECT_EQ(data.IsEof(), c.eof) << c.key;
    EXPECT_EQ(NearMatch, 0) << "exact mode back off after " << c.key;
  }
  // Exact mode already on makes Find exact too.
  NearMatch = 1;
  EXPECT_FALSE(data.Find("CA"));
  EXPECT_EQ(NearMatch, 1);
  NearMatch = 0;
  // The dataset moves on from where a seek left it.
  data.FindNear("CAU");
  // FindNear("CAU") stands on CAV, so Prior goes to CATS in key order.
  data.Prior();
  EXPECT_EQ(Shown(), "CATS");
}

TEST_F(SeekTest, HiddenDeletedRecordsAreNotFound) {
  ASSERT_TRUE(data.FindExact("CAT"));
  ASSERT_TRUE(data.RLock());
  // DeleteRec runs under the record lock taken above. With CAT hidden, FindExact misses it, while
  // Find("CAT") as a prefix lands on CAT&.
  data.DeleteRec();
  data.UnLock();
  EXPECT_FALSE(data.FindExact("CAT"));
  EXPECT_TRUE(data.Find("CAT"));
  EXPECT_EQ(Shown(), "CAT&");
}

TEST_F(SeekTest, LocateSeeksTheIndexAndKeepsThePositionOnAMiss) {
  // With an index active the dataset is not sequenced. Locate on ENTRY without options seeks the
  // whole key, and the miss on "CA" keeps the dataset on CATS, not at Eof. With loPartialKey the
  // seek goes by the index even for ANY, a name no field has, and stands on CAT.
  EXPECT_FALSE(data.IsSequenced());
  ASSERT_TRUE(data.Locate("ENTRY", {std::string("CATS")}, 0));
  EXPECT_EQ(Shown(), "CATS");
  EXPECT_FALSE(data.Locate("ENTRY", {std::string("CA")}, 0));
  EXPECT_EQ(Shown(), "CATS");
  EXPECT_FALSE(data.Eof());
  EXPECT_TRUE(data.Locate("ANY", {std::string("CA")}, platform::db::loPartialKey));
  EXPECT_EQ(Shown(), "CAT");
}

}  // namespace
}  // namespace xbase
