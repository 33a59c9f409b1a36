// Speed of the clue database window's look-up: a clue table of the sample's fields with the
// entries of ClueWords.h, indexed on ENTRY, opened shared with its index and the semaphore
// protocol as the window opens it, then random hits and misses through the window's own code (the
// seek, every field, MORE, back to the entry's start; on a miss the table stands on the entry
// that follows the word). Prints the time to make the table and its index, and the mean and 99th
// percentile of a look-up beside
//   - its floor: the same system calls on the same files made again on their own;
//   - SQLite with the same entries indexed on ENTRY, in WAL and rollback-journal mode, each
//     look-up one prepared statement in its own read transaction, with a page cache as large as
//     the node cache the window gives its index (SqliteClues.h);
//   - Perl's XBase doing the same with prepare_select_with_index and find_eq on the same files;
// then the system calls of each look-up, and of each made a second time, when the node cache
// holds every node it needs.
//
//   clue_benchmark [--records N] [--lookups N] [--folder DIR] [--no-peers]
//
// Defaults: 1,000,000 answers and 100,000 look-ups, half of them misses, in a temporary folder.
// With the peers, and valgrind installed, it also prints the instructions of a look-up, counted
// by callgrind in a small run of its own.

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "app/clues/ClueVault.h"
#include "app/clues/DbfClueTable.h"
#include "bench/BenchPeers.h"
#include "bench/ClueWords.h"
#include "bench/SqliteClues.h"
#include "bench/SystemCalls.h"
#include "platform/os/TempFiles.h"
#include "xbase/Library.h"
#include "xbase/core/ovcommon.h"
#include "xbase/dbf/ovdbflow.h"
#include "xbase/index/ovndx.h"
#include "xbase/workarea/TypedFieldText.h"
#include "xbase/workarea/dbf4.h"

namespace {

using namespace xbase;
using namespace bench;

// ENTRY C(30), MORE L, CLUE1 to CLUE10 C(60), NOTE M: the sample's fields.
void CreateClueTable(const std::string& path, long answers) {
  std::vector<FieldEntry> fields{{"ENTRY", 'C', 30}, {"MORE", 'L', 1}};
  for (int n = 1; n <= kCluesPerRecord; ++n) fields.push_back({"CLUE" + std::to_string(n), 'C', 60});
  fields.push_back({"NOTE", 'M', 10});
  DefaultVersionByte = 0x83;
  DbfTable table;
  CreateDBF(table, path, fields);
  Select(1);
  Use(path + " EXCLUSIVE", nullptr, 0);
  const int entry = FieldNo("ENTRY"), more = FieldNo("MORE");
  for (long i = 0; i < answers; ++i) {
    const std::string word = ClueAnswer(static_cast<std::uint64_t>(i));
    const int clues = ClueCount(static_cast<std::uint64_t>(i));
    for (int record = 0; record * kCluesPerRecord < clues; ++record) {
      ClearRecord();
      SetTypedFieldText(entry, word + std::string(static_cast<std::size_t>(record), '&'));
      SetTypedFieldText(more, (record + 1) * kCluesPerRecord < clues ? "T" : "F");
      for (int n = record * kCluesPerRecord; n < std::min(clues, (record + 1) * kCluesPerRecord); ++n)
        SetTypedFieldText(FieldNo("CLUE" + std::to_string(n - record * kCluesPerRecord + 1)), ClueText(word, n));
      Append();
    }
  }
}

struct Timings {
  double mean = 0, p99 = 0;
};

Timings Summarise(std::vector<double>& micros) {
  if (micros.empty()) return {};
  std::sort(micros.begin(), micros.end());
  double total = 0;
  for (const double m : micros) total += m;
  return {total / micros.size(), micros[std::min(micros.size() - 1, micros.size() * 99 / 100)]};
}

// The instructions of one look-up, the mean of a run of this program under callgrind (with
// --no-peers, so that it does not run itself again) on `answers` answers, collecting only the
// look-ups; 0 when valgrind is not installed or the run fails.
double LookupInstructions(const std::string& folder, long answers, long lookups) {
  if (access("/usr/bin/valgrind", X_OK) != 0) return 0;
  char self[4096];
  const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
  if (length <= 0) return 0;
  self[length] = '\0';
  const std::string counted = folder + "/counted", profile = folder + "/callgrind.out";
  const std::string command = "/usr/bin/valgrind --tool=callgrind --callgrind-out-file='" + profile +
                              "' --toggle-collect='TClueVault::LookupEntry*' '" + self + "' --records " +
                              std::to_string(answers) + " --lookups " + std::to_string(lookups) +
                              " --no-peers --folder '" + counted + "' >/dev/null 2>&1";
  double instructions = 0;
  if (std::system(command.c_str()) == 0) {
    std::ifstream in(profile);
    for (std::string line; std::getline(in, line);)
      if (line.rfind("totals:", 0) == 0) instructions = std::atof(line.c_str() + 7);
  }
  std::filesystem::remove_all(counted);
  std::filesystem::remove(profile);
  // Each word is looked up twice: timed, and again for the calls alone.
  return instructions / (2.0 * static_cast<double>(lookups));
}

}  // namespace

int main(int argc, char** argv) {
  const Options options = ParseOptions(argc, argv, "lookups", 1'000'000, 100'000);
  const std::string folder =
      options.folder.empty() ? platform::os::TempFolder() + "/clue-benchmark-" + std::to_string(getpid())
                             : options.folder;
  std::filesystem::create_directories(folder);
  const std::string table = folder + "/CLUES.DBF";
  std::filesystem::remove(table);
  std::filesystem::remove(folder + "/CLUES.DBT");
  xbase::Init();
  AnsiTables = true;

  auto start = Clock::now();
  CreateClueTable(table, options.records);
  const double created = std::chrono::duration<double>(Clock::now() - start).count();
  start = Clock::now();
  IndexOnExpr("ENTRY", folder + "/CLUES.NDX");
  const double indexed = std::chrono::duration<double>(Clock::now() - start).count();
  CloseArea();

  // The words asked for, half of them in the table; the same list for every program.
  std::mt19937_64 random(20240517);
  std::vector<std::string> words;
  for (long n = 0; n < options.count; ++n) {
    const std::uint64_t i = random() % static_cast<std::uint64_t>(options.records);
    words.push_back(ClueAnswer(n % 2 == 0 ? i : i + static_cast<std::uint64_t>(options.records)));
  }
  const std::string wordFile = folder + "/words.txt";
  {
    std::ofstream out(wordFile);
    for (const std::string& word : words) out << word << '\n';
  }

  // Every program's files are read through before its look-ups: each begins with its own caches
  // empty and the system's holding its files.
  for (const char* file : {"/CLUES.DBF", "/CLUES.NDX", "/CLUES.DBT"}) ReadThrough(folder + file);
  std::vector<double> hits, misses, hitFloors, missFloors;
  SystemCallCounts hitCalls, missCalls, hitCallsAgain, missCallsAgain;
  long clues = 0;
  std::size_t nodeCache = 0;
  {
    TOvDbf component;
    component.SetName("CluesDBF");
    TDbfClueTable clueTable(component);
    if (const std::string failure = clueTable.Open(table); !failure.empty()) {
      std::fprintf(stderr, "%s\n", failure.c_str());
      return 1;
    }
    nodeCache = IndexCacheSize;
    TClueVault vault(clueTable);
    std::vector<RecordedCall> recorded;
    Prepare(recorded, words.size() * 8);
    for (std::vector<double>* times : {&hits, &misses}) Prepare(*times, words.size());
    std::vector<std::size_t> firstCall;  // of each look-up in recorded
    std::vector<bool> found;
    for (const std::string& word : words) {
      firstCall.push_back(recorded.size());
      const SystemCallCounts before = CountedSystemCalls();
      RecordSystemCalls(&recorded);
      const auto begin = Clock::now();
      const TClueEntry& entry = vault.LookupEntry(word);
      const double micros = std::chrono::duration<double, std::micro>(Clock::now() - begin).count();
      RecordSystemCalls(nullptr);
      const SystemCallCounts made = CountedSystemCalls() - before;
      (entry.Found ? hits : misses).push_back(micros);
      (entry.Found ? hitCalls : missCalls) = (entry.Found ? hitCalls : missCalls) + made;
      clues += static_cast<long>(entry.Clues.size());
      found.push_back(entry.Found);
    }
    firstCall.push_back(recorded.size());
    // The floor: each look-up's calls made again on their own, on the same open files.
    std::vector<unsigned char> written;
    ReadWrittenBytes(recorded, written);
    for (std::size_t n = 0; n < words.size(); ++n) {
      const std::span<const RecordedCall> calls(recorded.data() + firstCall[n], firstCall[n + 1] - firstCall[n]);
      const auto begin = Clock::now();
      MakeCallsAgain(calls, written);
      const double micros = std::chrono::duration<double, std::micro>(Clock::now() - begin).count();
      (found[n] ? hitFloors : missFloors).push_back(micros);
    }
    // The same words again, every node they need read before and nobody writing: the calls alone.
    for (const std::string& word : words) {
      const SystemCallCounts before = CountedSystemCalls();
      const bool again = vault.LookupEntry(word).Found;
      (again ? hitCallsAgain : missCallsAgain) =
          (again ? hitCallsAgain : missCallsAgain) + (CountedSystemCalls() - before);
    }
  }
  const auto joined = [](std::vector<double> a, const std::vector<double>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  struct Figures {
    Timings all, hits, misses;
  };
  const auto summarised = [&](std::vector<double> hitTimes, std::vector<double> missTimes) {
    std::vector<double> all = joined(hitTimes, missTimes);
    return Figures{Summarise(all), Summarise(hitTimes), Summarise(missTimes)};
  };
  const Figures ours = summarised(hits, misses);
  const Figures floor = summarised(hitFloors, missFloors);

  std::map<std::string, double> perl;
  Figures wal, rollback;
  long sqliteClues = 0;
  if (options.peers) {
    if (access("/usr/bin/perl", X_OK) == 0)
      perl = RunPeer("/usr/bin/perl '" + std::string(BENCH_SOURCE_DIR) + "/perl_xbase_clue_peer.pl' '" + folder +
                     "' '" + wordFile + "' 2>/dev/null");
    const std::string database = folder + "/clues.sqlite";
    CreateSqliteClues(database, options.records);
    ReadThrough(database);
    SqliteLookups lookups = LookUpSqliteClues(database, "DELETE", nodeCache, words);
    rollback = summarised(lookups.hits, lookups.misses);
    ReadThrough(database);
    lookups = LookUpSqliteClues(database, "WAL", nodeCache, words);
    wal = summarised(lookups.hits, lookups.misses);
    sqliteClues = lookups.clues;
  }
  // A small run: callgrind takes some fifty times as long.
  const long countedAnswers = std::min(options.records, 100'000L), countedLookups = std::min(options.count, 20'000L);
  const double instructions = options.peers ? LookupInstructions(folder, countedAnswers, countedLookups) : 0;

  std::printf("%ld answers, %ld look-ups (%zu hits, %zu misses), %ld clues listed", options.records, options.count,
              hits.size(), misses.size(), clues);
  if (options.peers) std::printf(" (SQLite %ld)", sqliteClues);
  std::printf("\n%-26s %8.2f s\n", "table written", created);
  std::printf("%-26s %8.2f s\n", "index built", indexed);
  std::printf("SQLite's page cache and the node cache: %zu bytes\n", nodeCache);
  std::printf("%-26s %8s  %-16s %-18s %-18s %s\n", "microseconds", "ours", "floor (ours/floor)", "SQLite WAL",
              "SQLite rollback", "Perl-XBase  (x: peer/ours)");
  const auto line = [&](const char* name, double Timings::*figure, Timings Figures::*part, const char* perlKey) {
    const double value = ours.*part.*figure;
    std::printf("%-26s %8.2f  %6.2f (x%5.2f)  ", name, value, floor.*part.*figure, value / (floor.*part.*figure));
    if (options.peers) {
      for (const Figures* peer : {&wal, &rollback})
        std::printf("%8.2f (x%5.2f)  ", (*peer).*part.*figure, (*peer).*part.*figure / value);
    }
    if (const auto found = perl.find(perlKey); found != perl.end())
      std::printf("%8.1f (x%.1f)", found->second, found->second / value);
    std::printf("\n");
  };
  line("look-up, mean", &Timings::mean, &Figures::all, "mean_us");
  line("look-up, 99th percentile", &Timings::p99, &Figures::all, "p99_us");
  line("hit, mean", &Timings::mean, &Figures::hits, "hit_mean_us");
  line("miss, mean", &Timings::mean, &Figures::misses, "miss_mean_us");
  const auto calls = [](const char* name, const SystemCallCounts& made, std::size_t lookups) {
    const double n = static_cast<double>(std::max<std::size_t>(lookups, 1));
    std::printf("%-26s %8.2f   (reads %.2f, locks %.2f, sizes %.2f, writes %.2f)\n", name, made.Total() / n,
                made.reads / n, made.locks / n, made.sizes / n, made.writes / n);
  };
  calls("system calls a hit", hitCalls, hits.size());
  calls("system calls a miss", missCalls, misses.size());
  calls("the same hit again", hitCallsAgain, hits.size());
  calls("the same miss again", missCallsAgain, misses.size());
  if (instructions > 0)
    std::printf("%-26s %8.0f   (callgrind: %ld answers, %ld look-ups and the same again)\n", "instructions a look-up",
                instructions, countedAnswers, countedLookups);

  xbase::Done();
  if (options.folder.empty()) std::filesystem::remove_all(folder);
  return 0;
}
