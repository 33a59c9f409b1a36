/*
 * Builds an SQLite copy of the clue benchmark's entries and times look-ups on it.
 * CreateSqliteClues writes each answer as one or more rows of up to kCluesPerRecord clues: further
 * rows carry the answer plus one "&" each, and a `more` flag marks every row that has a follower.
 * LookUpSqliteClues opens that file, seeks each word with one prepared range query and walks the
 * entry's rows by that flag. It counts clues and notes and times each word into hits or misses.
 * Any SQLite error ends the process through Fail.
 */
#include "bench/SqliteClues.h"

#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "bench/BenchPeers.h"
#include "bench/ClueWords.h"

namespace bench {
namespace {

// Exits with status 1 on any SQLite error, so no caller ever goes on with a failed handle or
// statement.
[[noreturn]] void Fail(sqlite3* db, const char* what) {
  std::fprintf(stderr, "SQLite: %s: %s\n", what, sqlite3_errmsg(db));
  std::exit(1);
}

void Execute(sqlite3* db, const std::string& sql) {
  if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) Fail(db, sql.c_str());
}

sqlite3_stmt* Prepare(sqlite3* db, const std::string& sql) {
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) Fail(db, sql.c_str());
  return statement;
}

// A NULL column reads as an empty view; the view lasts only until the statement is stepped or
// reset again.
std::string_view Text(sqlite3_stmt* statement, int column) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
  return text == nullptr ? std::string_view() : std::string_view(text, sqlite3_column_bytes(statement, column));
}

// The one column order shared by the insert and the select: entry, more, clue1 to clue10, note, so
// result columns 2 to 11 are clues and 12 is the note.
std::string Columns() {
  std::string columns = "entry, more";
  for (int n = 1; n <= kCluesPerRecord; ++n) columns += ", clue" + std::to_string(n);
  return columns + ", note";
}

}  // namespace

void CreateSqliteClues(const std::string& path, long answers) {
  std::remove(path.c_str());
  sqlite3* db = nullptr;
  if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) Fail(db, path.c_str());
  std::string table = "CREATE TABLE clues(entry TEXT NOT NULL, more INTEGER NOT NULL";
  for (int n = 1; n <= kCluesPerRecord; ++n) table += ", clue" + std::to_string(n) + " TEXT";
  Execute(db, table + ", note TEXT)");
  Execute(db, "BEGIN");
  std::string values = "?";
  // Thirteen placeholders in all: entry, more, ten clues and the note.
  for (int n = 1; n < kCluesPerRecord + 3; ++n) values += ", ?";
  sqlite3_stmt* insert = Prepare(db, "INSERT INTO clues(" + Columns() + ") VALUES(" + values + ")");
  for (long i = 0; i < answers; ++i) {
    const std::string word = ClueAnswer(static_cast<std::uint64_t>(i));
    const int clues = ClueCount(static_cast<std::uint64_t>(i));
    // For answer 0 (twelve clues) this writes two rows: the word with more = 1 and clues 1 to 10,
    // then the word plus "&" with more = 0, clues 11 and 12 and eight NULLs.
    for (int record = 0; record * kCluesPerRecord < clues; ++record) {
      const std::string entry = word + std::string(static_cast<std::size_t>(record), '&');
      sqlite3_bind_text(insert, 1, entry.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_int(insert, 2, (record + 1) * kCluesPerRecord < clues);
      for (int n = 0; n < kCluesPerRecord; ++n) {
        const int clue = record * kCluesPerRecord + n;
        if (clue < clues)
          sqlite3_bind_text(insert, 3 + n, ClueText(word, clue).c_str(), -1, SQLITE_TRANSIENT);
        else
          sqlite3_bind_null(insert, 3 + n);
      }
      sqlite3_bind_null(insert, 3 + kCluesPerRecord);
      if (sqlite3_step(insert) != SQLITE_DONE) Fail(db, "insert");
      sqlite3_reset(insert);
    }
  }
  sqlite3_finalize(insert);
  Execute(db, "COMMIT");
  // The index is built once, over the finished table, after the transaction commits.
  Execute(db, "CREATE INDEX clues_entry ON clues(entry)");
  sqlite3_close(db);
}

SqliteLookups LookUpSqliteClues(const std::string& path, const std::string& journalMode, std::size_t cacheBytes,
                                const std::vector<std::string>& words) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) Fail(db, path.c_str());
  Execute(db, "PRAGMA journal_mode=" + journalMode);
  // A negative cache_size is taken by SQLite as KiB, so 8 MiB becomes -8192.
  Execute(db, "PRAGMA cache_size=-" + std::to_string(cacheBytes / 1024));
  // Rows come in entry order from the word itself or, when it is absent, from the next entry after
  // it.
  sqlite3_stmt* seek = Prepare(db, "SELECT " + Columns() + " FROM clues WHERE entry >= ?1 ORDER BY entry");
  SqliteLookups lookups;
  Prepare(lookups.hits, words.size());
  Prepare(lookups.misses, words.size());
  std::string following;  // the entry after a missed word
  for (const std::string& word : words) {
    const auto begin = std::chrono::steady_clock::now();
    sqlite3_bind_text(seek, 1, word.data(), static_cast<int>(word.size()), SQLITE_STATIC);
    bool found = false;
    following.clear();
    for (std::size_t continuations = 0; sqlite3_step(seek) == SQLITE_ROW; ++continuations) {
      const std::string_view entry = Text(seek, 0);
      // A row belongs to the word only if it is the word and exactly `continuations` ampersands,
      // so the second row of ABCDEF must read ABCDEF&.
      const bool ofWord = entry.size() == word.size() + continuations && entry.starts_with(word) &&
                          entry.find_first_not_of('&', word.size()) == entry.npos;
      if (!ofWord) {
        if (!found) following.assign(entry);
        break;
      }
      found = true;
      for (int n = 0; n < kCluesPerRecord; ++n)
        if (!Text(seek, 2 + n).empty()) ++lookups.clues;
      if (!Text(seek, 2 + kCluesPerRecord).empty()) ++lookups.notes;
      // A more of 0 ends the entry without stepping to a further row.
      if (sqlite3_column_int(seek, 1) == 0) break;
    }
    // The reset lets the statement be bound again for the next word, and it falls inside the timed
    // span.
    sqlite3_reset(seek);
    const double micros = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - begin).count();
    (found ? lookups.hits : lookups.misses).push_back(micros);
  }
  sqlite3_finalize(seek);
  sqlite3_close(db);
  return lookups;
}

}  // namespace bench
