// cluedb add killed at each of its writes, and failing at each with EIO and ENOSPC (the
// writefault preload library), while another program keeps the table and its index open: the
// survivors go on at once, every answered clue is found, the index holds one key a record, and
// the independent readers count every record, with no rebuild by hand.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "tests/tools/cluedb/CluedbCommand.h"
#include "tests/xbase/ExternalTool.h"
#include "tests/xbase/TempFolder.h"
#include "tests/xbase/multiprocess/PeerProcess.h"

namespace {

using xbase::RunTool;
using xbase::ToolResult;
using namespace cluedb_test;

struct Fault {
  const char* action;  // WRITEFAULT_DO
  int at;              // the write it meets, counted over the table's files
};

std::ostream& operator<<(std::ostream& out, const Fault& fault) { return out << fault.action << " at write " << fault.at; }

class CluedbFault : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!xbase::HasPythonDbf() || !xbase::HasProgram("/usr/bin/index_dump") || !xbase::HasProgram("/usr/bin/dbf_dump"))
      GTEST_SKIP() << "python3-dbf or Perl's XBase is not installed";
    table = temp.path() + "/shared.dbf";
    index = temp.path() + "/shared.ndx";
  }

  // A fresh clue table with its index: ONCE has a clue, TENFOLD a full record of ten.
  void Fresh() {
    for (const char* file : {"shared.dbf", "shared.dbt", "shared.ndx", "shared.DBF", "shared.DBT", "shared.NDX"})
      std::filesystem::remove(temp.path() + "/" + file);
    ASSERT_EQ(RunTool(std::string(xbase::kPython) + " " + WRITE_CLUES_SCRIPT + " " + table + " 7 12 30").status, 0);
    ASSERT_EQ(Cluedb({"index", table}).status, 0);
    ASSERT_EQ(Cluedb({"add", table, "ONCE", "The first"}).status, 0);
    for (int n = 1; n <= 10; ++n) ASSERT_EQ(Cluedb({"add", table, "TENFOLD", "Clue " + std::to_string(n)}).status, 0);
  }

  // The environment that arms the preload library.
  std::string Armed(const char* action, int at, const std::string& log = "") const {
    std::string environment = std::string("LD_PRELOAD=") + WRITEFAULT_LIBRARY +
                              " ASAN_OPTIONS=detect_leaks=0:abort_on_error=1:verify_asan_link_order=0 WRITEFAULT_FILE=" +
                              temp.path() + "/shared.";
    if (at > 0) environment += std::string(" WRITEFAULT_DO=") + action + " WRITEFAULT_AT=" + std::to_string(at);
    if (!log.empty()) environment += " WRITEFAULT_LOG=" + log;
    return environment;
  }

  // A program that keeps the table and its index open.
  static xbase::PeerProcess& Holder(xbase::PeerGroup& peers) {
    xbase::PeerProcess& holder = peers.Start();
    EXPECT_EQ(holder.Ask("use shared.dbf").code, 0);
    EXPECT_EQ(holder.Ask("setindex shared").code, 0);
    return holder;
  }

  // The writes an add of a clue to a word makes to the table's files while another program
  // holds them.
  int WritesOfAnAdd(const std::string& word) {
    Fresh();
    xbase::PeerGroup peers(temp.path());
    Holder(peers);
    const std::string log = temp.path() + "/writes.log";
    std::filesystem::remove(log);
    EXPECT_EQ(Cluedb({"add", table, word, "Counted"}, Armed("", 0, log)).status, 0);
    std::ifstream in(log);
    return static_cast<int>(std::count(std::istreambuf_iterator<char>(in), {}, '\n'));
  }

  Lines Lookup(const std::string& word) { return SplitLines(Cluedb({"lookup", table, word}).output); }

  // The records as python3-dbf counts them, and the live ones as python3-dbf and dbf_dump do.
  struct Counts {
    std::size_t python = 0, pythonLive = 0, perlLive = 0;
  };
  Counts Counted() {
    const ToolResult python = RunTool(std::string(xbase::kPython) + " " + READ_CLUES_SCRIPT + " " + table);
    EXPECT_EQ(python.status, 0) << python.output;
    const ToolResult perl = RunTool("dbf_dump " + table);
    EXPECT_EQ(perl.status, 0) << perl.output;
    const Lines records = SplitLines(python.output);
    const auto live = std::count_if(records.begin(), records.end(), [](const std::string& r) { return r[0] != '*'; });
    return {records.size(), static_cast<std::size_t>(live), SplitLines(perl.output).size()};
  }

  // The records the file's size holds.
  std::size_t RecordsInFile() {
    std::ifstream in(table, std::ios::binary);
    unsigned char header[12] = {};
    in.read(reinterpret_cast<char*>(header), sizeof header);
    const std::size_t headerLength = header[8] | header[9] << 8, recordLength = header[10] | header[11] << 8;
    return (std::filesystem::file_size(table) - headerLength) / recordLength;
  }

  // index_dump walks one key for every record of the table.
  void ExpectOneKeyARecord() {
    const ToolResult dump = RunTool("index_dump " + index + " ''");
    ASSERT_EQ(dump.status, 0) << dump.output;
    std::vector<int> records;
    for (const std::string& line : SplitLines(dump.output)) records.push_back(std::stoi(line.substr(line.rfind(' ') + 1)));
    std::sort(records.begin(), records.end());
    std::vector<int> expected(RecordsInFile());
    for (std::size_t n = 0; n < expected.size(); ++n) expected[n] = static_cast<int>(n + 1);
    EXPECT_EQ(records, expected);
  }

  xbase::TempFolder temp;
  std::string table, index;
};

TEST_F(CluedbFault, AnAddCutAtAnyWriteCostsNothingAnsweredAndNoRebuildByHand) {
  struct Word {
    const char* word;
    const char* what;
  };
  // A new word appends a record; a word whose record is full appends a continuation and
  // rewrites the first.
  for (const Word& w : {Word{"ZEBRA", "a new word"}, Word{"TENFOLD", "an eleventh clue"}}) {
    const int writes = WritesOfAnAdd(w.word);
    ASSERT_GT(writes, 3) << w.what;
    for (const char* action : {"kill", "eio1", "enospc"}) {
      for (int at = 1; at <= writes; ++at) {
        const Fault fault{action, at};
        SCOPED_TRACE(::testing::Message() << w.what << ", " << fault);
        Fresh();
        xbase::PeerGroup peers(temp.path());
        xbase::PeerProcess& holder = Holder(peers);

        const ToolResult cut = Cluedb({"add", table, w.word, "Cut short"}, Armed(action, at));
        const bool answered = cut.status == 0;
        if (std::string(action) != "kill") EXPECT_EQ(cut.status, 3) << "a failed write is told: " << cut.output;

        // A look-up goes on at once and reads what the add left mended.
        const Lines before = Lookup(w.word);
        if (answered) EXPECT_NE(std::find(before.begin(), before.end(), "Cut short"), before.end());
        const Counts counted = Counted();
        EXPECT_EQ(counted.python, RecordsInFile()) << "python3-dbf counts every record";
        EXPECT_EQ(counted.perlLive, counted.pythonLive) << "dbf_dump counts every record";

        // The survivors add and find at once; the add retried files its clue once.
        ASSERT_EQ(Cluedb({"add", table, "SURVIVOR", "Still here"}).status, 0);
        EXPECT_EQ(Lookup("SURVIVOR"), Lines{"Still here"});
        const ToolResult retried = Cluedb({"add", table, w.word, "Cut short"});
        EXPECT_LE(retried.status, 1) << retried.output;
        const Lines after = Lookup(w.word);
        EXPECT_EQ(std::count(after.begin(), after.end(), "Cut short"), 1);
        EXPECT_EQ(holder.Ask("find SURVIVOR").result.substr(0, 2), "1 ") << "the holder reads the mended index";
        ExpectOneKeyARecord();
      }
    }
  }
}

}  // namespace
