// Memo streams, memo packs and appends with memos in a program that meets a write error (EIO,
// ENOSPC) or is killed at each of its writes in turn: the write-fault library of
// tools/writefault stands in front of a peer (tools/peer). The program is told the truth, and
// the files are whole: every memo reads as before or as written, here and with python3-dbf.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <vector>

#include "tests/xbase/ExternalTool.h"
#include "tests/xbase/HexText.h"
#include "tests/xbase/dbf/DbfTest.h"
#include "tests/xbase/multiprocess/MemoDialects.h"
#include "tests/xbase/multiprocess/PeerExpect.h"
#include "tests/xbase/multiprocess/WriteFaultEnvironment.h"
#include "xbase/core/ovcommon.h"
#include "xbase/dbf/MemoField.h"
#include "xbase/memo/memo.h"
#include "xbase/workarea/TypedFieldText.h"
#include "xbase/workarea/dbf4.h"

namespace xbase {
namespace {

// What one run of a script did: the answers up to the one it died before.
struct ScriptRun {
  std::vector<PeerAnswer> answers;
  bool died = false;
};

const char* const kActions[] = {"kill", "eio", "enospc", "eio1", "enospc1"};

class MemoFaultTest : public DbfTest {
 protected:
  // Creates memo.dbf (NAME C(10), NOTES M) with a record for each text, its memo written by
  // memo-add, and edits the first records' memos so that the file holds dropped runs too.
  void CreateTable(const MemoDialect& dialect, const std::vector<std::pair<std::string, std::string>>& records) {
    PeerGroup peers(temp.path());
    PeerProcess& maker = peers.Start();
    Expect(maker, std::string("create memo.dbf ") + dialect.version + " " + std::to_string(dialect.blockSize) +
                      " NAME:C:10 NOTES:M:10", "-");
    Expect(maker, "use memo EXCLUSIVE", "MEMO");
    for (const auto& [name, text] : records) {
      maker.Ask("append NAME=" + name);
      if (text.empty()) continue;
      maker.Ask("memo-add NOTES " + Hex("dropped " + text));
      maker.Ask("memo-add NOTES " + Hex(text));
    }
    Expect(maker, "close", "-");
    maker.Finish();
    memo_ = dialect.memo;
    saved_ = {{"memo.dbf", Contents(At("memo.dbf"))}, {memo_, Contents(At(memo_))}};
  }

  // The table and memo file as CreateTable left them, and no file of a pack.
  void Restore() const {
    for (const auto& [name, bytes] : saved_) Write(name, bytes);
    std::remove(At("memo.$$$").c_str());
    std::remove(At("memo.$$J").c_str());
  }
  bool AsCreated() const {
    for (const auto& [name, bytes] : saved_)
      if (Contents(At(name)) != bytes) return false;
    return true;
  }

  // Runs the script in a peer whose writes to the table's files meet `action` at write `at`;
  // with at 0 nothing happens, and `counts` gets the writes done after each command.
  ScriptRun RunScript(const std::vector<std::string>& script, unsigned at, const std::string& action,
                std::vector<unsigned>* counts = nullptr) const {
    PeerGroup peers(temp.path());
    const std::string log = At("writes.log");
    std::remove(log.c_str());
    PeerProcess* peer = nullptr;
    {
      const WriteFaultEnvironment environment({{"WRITEFAULT_FILE", "/memo."},
                                               {"WRITEFAULT_AT", std::to_string(at)},
                                               {"WRITEFAULT_DO", action},
                                               {"WRITEFAULT_LOG", log}});
      peer = &peers.Start();
    }
    ScriptRun run;
    for (const std::string& command : script) {
      peer->Send(command);
      try {
        run.answers.push_back(peer->Receive());
      } catch (const std::runtime_error&) {
        run.died = true;
        return run;
      }
      if (counts != nullptr) counts->push_back(static_cast<unsigned>(Lines(log)));
    }
    peer->Finish();
    return run;
  }

  // Runs the script from the files as created, meeting each action at each write from `first`
  // to `last`, and checks every run.
  template <typename Check>
  void AtEveryWrite(const std::vector<std::string>& script, unsigned first, unsigned last, Check check) const {
    for (unsigned at = first; at <= last; ++at) {
      for (const char* action : kActions) {
        SCOPED_TRACE(std::to_string(at) + " " + action);
        Restore();
        check(RunScript(script, at, action), std::string(action));
      }
    }
  }

  // Every record's name and memo as this library reads them (opening the table ends a pack
  // left unfinished).
  std::vector<std::string> Memos() const {
    Use(At("memo.dbf"), nullptr, 0);
    EXPECT_EQ(ErrorCode, 0) << LastErrorMessage;
    std::vector<std::string> memos;
    for (std::int32_t n = 1; n <= static_cast<std::int32_t>(RecCount()); ++n) {
      Go(n);
      std::string text;
      const std::int32_t block = MemoBlockOfField(TypedFieldText(2));
      if (block != 0) {
        OpenBlob(false, block, 1);
        char piece[4096];
        while (const std::int32_t got = ReadBlobStream(piece, sizeof piece)) text.append(piece, got);
        CloseBlob();
      }
      memos.push_back(RTrimStr(TypedFieldText(1)) + "=" + text);
    }
    CloseArea();
    return memos;
  }

  // The same through python3-dbf.
  std::vector<std::string> PythonMemos() const {
    const std::string script = Write("memos.py",
                                     "import dbf, sys\n"
                                     "t = dbf.Table(sys.argv[1], codepage='cp437')\n"
                                     "t.open(dbf.READ_ONLY)\n"
                                     "for r in t:\n"
                                     "    print(r.name.strip() + '=' + (r.notes or '').encode('cp437').hex())\n");
    std::vector<std::string> memos;
    std::istringstream in(RunTool(std::string(kPython) + " " + script + " " + At("memo.dbf")).output);
    for (std::string line; std::getline(in, line);) {
      const auto equals = line.find('=');
      memos.push_back(equals == std::string::npos ? line : line.substr(0, equals + 1) + Unhex(line.substr(equals + 1)));
    }
    return memos;
  }

  static std::size_t Lines(const std::string& path) {
    std::ifstream in(path);
    std::size_t lines = 0;
    for (std::string line; std::getline(in, line);) ++lines;
    return lines;
  }

  static std::string Unhex(const std::string& hex) {
    std::string bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
      bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return bytes;
  }

  static bool Exists(const std::string& path) {
    struct stat status {};
    return stat(path.c_str(), &status) == 0;
  }

  std::string memo_;
  std::map<std::string, std::string> saved_;
};

TEST_F(MemoFaultTest, AStreamThatFailsKeepsTheOldMemoAndSaysSo) {
  // Bytes a plain dBase III memo cannot hold: there the stream takes the group header.
  std::string bytes(6000, 'b');
  bytes[3000] = '\x1A';
  for (const MemoDialect& dialect : kMemoDialects) {
    SCOPED_TRACE(dialect.version);
    CreateTable(dialect, {{"one", "old text of one"}, {"two", "text of two"}});
    const std::vector<std::string> before = Memos();
    const std::vector<std::string> script = {"use memo", "go 1", "rlock", "blob-put NOTES " + Hex(bytes), "close"};
    std::vector<unsigned> counts;
    const ScriptRun clean = RunScript(script, 0, "", &counts);
    ASSERT_EQ(clean.answers.size(), script.size());
    ASSERT_EQ(clean.answers[3].code, 0);
    const std::vector<std::string> after = {"one=" + bytes, before[1]};
    EXPECT_EQ(Memos(), after);
    // The field names what CloseBlob gave: in dBase III the block of a memo with the group
    // header, negated.
    Use(At("memo.dbf"), nullptr, 0);
    EXPECT_EQ(MemoBlockOfField(TypedFieldText(2)) < 0, dialect.version == std::string("0x83"));
    CloseArea();
    AtEveryWrite(script, counts[2] + 1, counts[3], [&](const ScriptRun& run, const std::string& action) {
      if (action == "kill") {
        EXPECT_TRUE(run.died);
        const std::vector<std::string> memos = Memos();
        EXPECT_TRUE(memos == before || memos == after);
      } else {
        ASSERT_GE(run.answers.size(), 4u);
        EXPECT_NE(run.answers[3].code, 0) << "the stream's write failed";
        EXPECT_EQ(run.answers[3].result, "0");
        EXPECT_EQ(Memos(), before);
      }
      // New memos go where no old one lies.
      Use(At("memo.dbf") + " EXCLUSIVE", nullptr, 0);
      Go(2);
      const std::int32_t block = AddMemo("later");
      ASSERT_EQ(ErrorCode, 0) << LastErrorMessage;
      SetTypedFieldText(2, std::to_string(block));
      Replace();
      CloseArea();
      const std::vector<std::string> memos = Memos();
      ASSERT_EQ(memos.size(), 2u);
      EXPECT_TRUE(memos[0] == before[0] || memos[0] == after[0]);
      EXPECT_EQ(memos[1], "two=later");
      // python3-dbf reads the FoxPro memos alike.
      if (dialect.version == std::string("0xF5") && HasPythonDbf()) {
        EXPECT_EQ(PythonMemos(), memos);
      }
    });
  }
}

TEST_F(MemoFaultTest, APackThatFailsOrDiesLeavesEveryMemoAsItWas) {
  for (const MemoDialect& dialect : kMemoDialects) {
    SCOPED_TRACE(dialect.version);
    CreateTable(dialect, {{"one", "the first memo"}, {"none", ""}, {"three", std::string(700, 't')},
                          {"four", "memo four"}});
    const std::vector<std::string> before = Memos();
    const std::vector<std::string> script = {"use memo EXCLUSIVE", "memo-pack", "close"};
    std::vector<unsigned> counts;
    const ScriptRun clean = RunScript(script, 0, "", &counts);
    ASSERT_EQ(clean.answers.size(), script.size());
    ASSERT_EQ(clean.answers[1].code, 0);
    EXPECT_LT(Contents(At(memo_)).size(), saved_.at(memo_).size());
    EXPECT_EQ(Memos(), before);
    AtEveryWrite(script, counts[0] + 1, counts[1], [&](const ScriptRun& run, const std::string& what) {
      if (what == "kill") {
        EXPECT_TRUE(run.died);
      } else {
        ASSERT_GE(run.answers.size(), 2u);
        EXPECT_NE(run.answers[1].code, 0) << "the pack's write failed";
      }
      if (what == "eio1" || what == "enospc1") {
        // One failed write: the pack puts back what it changed at once.
        EXPECT_TRUE(AsCreated());
        EXPECT_FALSE(Exists(At("memo.$$$")));
        EXPECT_FALSE(Exists(At("memo.$$J")));
      }
      EXPECT_EQ(Memos(), before);
      EXPECT_FALSE(Exists(At("memo.$$J")));
      if (dialect.python && HasPythonDbf()) {
        EXPECT_EQ(PythonMemos(), before);
      }
    });
  }
}

TEST_F(MemoFaultTest, AFailedAppendLeavesNoFieldsToWriteOverAnotherRecord) {
  for (const MemoDialect& dialect : kMemoDialects) {
    SCOPED_TRACE(dialect.version);
    CreateTable(dialect, {{"one", "memo of one"}, {"two", "memo of two"}});
    const std::vector<std::string> before = Memos();
    const std::vector<std::string> script = {"use memo EXCLUSIVE", "append NAME=new", "memo-add NOTES " + Hex("new memo"),
                                             "replace NAME=renamed", "close"};
    std::vector<unsigned> counts;
    const ScriptRun clean = RunScript(script, 0, "", &counts);
    ASSERT_EQ(clean.answers.size(), script.size());
    std::vector<std::string> whole = before;
    whole.push_back("renamed=new memo");
    EXPECT_EQ(Memos(), whole);
    AtEveryWrite(script, counts[0] + 1, counts[3], [&](const ScriptRun& run, const std::string&) {
      std::vector<std::string> memos = Memos();
      ASSERT_GE(memos.size(), 2u);
      // The records there before stay as they were, whatever befell the new one.
      EXPECT_EQ(std::vector<std::string>(memos.begin(), memos.begin() + 2), before);
      EXPECT_LE(memos.size(), 3u);
      if (!run.died && run.answers.size() >= 4 && run.answers[1].code == 0 && run.answers[2].code == 0 &&
          run.answers[3].code == 0) {
        EXPECT_EQ(memos, whole) << "every step said it was done";
      }
      if (dialect.python && HasPythonDbf()) {
        // A record whose append died before the header counted it is not read there.
        const std::vector<std::string> python = PythonMemos();
        ASSERT_GE(python.size(), 2u);
        ASSERT_LE(python.size(), memos.size());
        EXPECT_EQ(python, std::vector<std::string>(memos.begin(), memos.begin() + python.size()));
      }
    });
  }
}

}  // namespace
}  // namespace xbase
