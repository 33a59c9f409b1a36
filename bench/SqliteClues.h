#pragma once
// The clue benchmark's look-ups done with SQLite, for comparison: the same entries (ClueWords.h)
// in a table of ENTRY, MORE, CLUE1 to CLUE10 and NOTE, one row a record, indexed on ENTRY. A
// look-up is one prepared statement, which is its own read transaction: the first row whose
// ENTRY is not below the word; on a hit the entry's further rows while MORE says so, on a miss
// that row names the entry that follows the word.

#include <cstddef>
#include <string>
#include <vector>

namespace bench {

struct SqliteLookups {
  std::vector<double> hits, misses;  // microseconds each
  long clues = 0;                    // listed by the hits
  long notes = 0;
};

// A new database at path with the entries of `answers` answers.
void CreateSqliteClues(const std::string& path, long answers);

// Looks the words up on a connection of its own, in the journal mode given ("WAL" or
// "DELETE"), with a page cache of cacheBytes.
SqliteLookups LookUpSqliteClues(const std::string& path, const std::string& journalMode, std::size_t cacheBytes,
                                const std::vector<std::string>& words);

}  // namespace bench
