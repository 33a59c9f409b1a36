#pragma once
// How several programs share a table's index files: through the table's semaphore file.
//
// The semaphore file sits beside the table (or in SemaphoreFolder), named after it with the
// extension ".@S@", and holds 8 bytes, read and written as one record:
//     0 u8 logins: programs logged in to the table
//     1 i8 readers: registered readers, 0 to 127 (a writer counts as one)
//     2 u16 generation: one up at the end of every write
//     4 u32 the generation's high half: one up each time the u16 comes round
// The first 4 bytes mean what they always meant; a file of those 4 alone is written whole at
// the next log-in. Bytes 1 to 4 are the semaphore lock, an open-file-description write lock,
// held to change the counters and for the whole of a write. Every open of the file holds its
// share byte (ShareLock.h), and every registered reader a read lock on bytes 1 to 5 for as
// long as it is counted: readers share it, and it keeps writers (and log-ins) out. The kernel
// drops a program's locks when it dies; so the locks tell the living, and a count left behind
// by a dead program is corrected by the next reader or writer that meets it (below). The first
// program to log in, finding nobody else holding the file, starts it afresh; the last to log
// out (or the last living one) erases it, unless its path names another file by then.
//
// The two brackets, which nest per work area (only the outermost touches the file):
//
// The read bracket (SetReadSemaphoreProc, INCREAD and DECREAD) surrounds every walk and seek
// of a shared order. Opened, it guarantees that no other program changes the index until it
// closes: the program holds a reader's lock and is counted among the readers (the count
// changes atomically in the mapped counters, under that lock), and writers wait for both. It
// also refreshes the counters, so that CheckIndexGeneration sees another program's write. It
// costs two system calls, the lock and its release, and a third when the generation moved or
// a second has passed since the path was last looked at (below). It fails with 1202 when a
// writer holds the semaphore lock past SemaphoreLockTries tries.
//
// The write bracket (SetLockSemaphoreProc, LOCKSEMAPHORE and UNLOCKSEMAPHORE) surrounds every
// change of a shared index. Opened, the program holds the semaphore lock alone until it closes:
// no other program reads or writes the index meanwhile. Closing advances the generation, so
// that every other program reads its index headers again (StepIndexGeneration does so at once,
// for a change that all must see before the bracket closes). Opening looks at the path first
// (one system call, below), then waits for the other readers' locks to go (this program's own
// reader's lock becomes the write lock), never for dead readers: a count beyond this program
// once the lock is granted is a dead program's, and is set to the living; the writer goes on,
// reading its headers again first (CheckIndexGeneration), since the dead program may have been
// a writer, and the generation steps, so that every other program reads its headers again too.
// A reader that registers does the same when it finds readers counted of whom no other holds a
// reader's lock. Opening fails with 1202 after ReadTimeoutSeconds of live readers or writers.
//
// What each failure costs:
// - A program killed inside a bracket: nothing. Its locks go with it; the next reader or writer
//   counts only the living, and everyone reads the headers again.
// - A program stopped inside a bracket (a debugger, a frozen desktop): the others wait for it,
//   and each time-out they meet (log-in, reader, writer) is 1202, "The database is busy:
//   another program is using it.", never a fault of the index.
// - Another program's 65,536 writes (or any multiple) between two brackets: nothing; the
//   generation has 48 bits and does not come round.
// - The file deleted or replaced at its path (a clean-up of lock files): each write bracket
//   finds that the path names another file (device and inode; the inode of a file held open is
//   never another's), steps the generation of the file it leaves, and logs in to the one at the
//   path, reading its headers again. A program that only reads follows at its next bracket
//   after a fellow of the old file wrote, or within a second.
// - The file cut short (a copy restored over it): an access to the mapping past the file's end
//   meets a page of zeros instead of SIGBUS (CutProofMapping.h); the next bracket writes the
//   counters whole again through the file, under the lock, maps them anew, and reads the
//   headers again. Counters that the cut took get a generation no program can have seen.
// - A full disk or an I/O error: counters are written through the file whenever the file must
//   grow (log-in, a file written whole again), so the error is the write's (ENOSPC, EIO) and the
//   bracket fails with it; the mapping only ever writes bytes the file holds (a mapped write
//   that the file system refuses all the same, a full copy-on-write disk, is met as a cut).
//
// A failed opening raises no nesting count, so that no closing follows; it answers false and
// the caller must stop without touching the index (Append and Replace then write nothing, and
// a walk does not move). A closing answers false only for a failure of its own; it never
// clears the error code that the operation inside it left. Every failure goes through
// ReportIndexError, so that it surfaces even with immediate error handling off: the error is
// then raised as EOrvelError, the bracket not opened.
//
// Tables opened exclusively take no part: both brackets then open without touching anything.
// Nor does a table opened for reading that no program writes: one without write permission for
// anyone, or whose semaphore file cannot be written (a read-only folder or file system).

#include <sys/types.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <string>

#include "platform/os/BinaryFile.h"
#include "platform/os/CutProofMapping.h"

namespace xbase {

enum SemaphoreAction : std::uint8_t {
  LOGIN = 0,
  LOGOUT = 1,
  INCREAD = 2,
  DECREAD = 3,
  LOCKSEMAPHORE = 4,
  UNLOCKSEMAPHORE = 5,
};

// The semaphore state of one work area, from its LOGIN to its LOGOUT.
struct SemaphoreRecord {
  SemaphoreRecord() = default;
  SemaphoreRecord(const SemaphoreRecord&) = delete;
  SemaphoreRecord& operator=(const SemaphoreRecord&) = delete;

  platform::os::BinaryFile File;
  std::string FileName;
  dev_t Device = 0;  // the file held open, told from another at its path
  ino_t Inode = 0;
  // The file's 8 bytes mapped into memory: every program's counts at once, without a read.
  platform::os::CutProofMapping Mapping;
  std::array<std::uint8_t, 8> Counters{};  // the file's 8 bytes as last read or written
  std::uint8_t LoginNumber = 0;            // logins after this program's login
  std::uint64_t LastGeneration = 0;        // the generation this program last caught up with
  bool Locked = false;                     // this program holds the semaphore lock
  bool Reading = false;                    // this program is counted among the readers
  bool HeadersStale = false;               // a dead program was found: read the headers again
  bool Short = false;                      // the path's file is shorter than its counters
  bool MustRejoin = false;                 // the file was cut, deleted or replaced
  std::chrono::steady_clock::time_point PathChecked;  // when a reader last looked at the path
  std::int32_t ReadNesting = 0;
  std::int32_t LockNesting = 0;

  std::uint8_t Logins() const { return Counters[0]; }
  std::int8_t Readers() const { return static_cast<std::int8_t>(Counters[1]); }
  std::uint64_t Generation() const;  // bytes 2 and 3 its low half, 4 to 7 its high half
};

// ---------------------------------------------------------------------------------------------
// Settings

extern std::uint16_t ReadTimeoutSeconds;  // how long a writer waits for readers (100; 0 = ever)
extern std::string SemaphoreFolder;       // where semaphore files go; empty: beside the table
extern std::uint16_t SemaphoreLockTries;  // tries for the semaphore lock (1001)
extern std::uint16_t TableLockTries;      // tries for the table lock at log-in and log-out (1001)
extern std::uint16_t SemaphorePauseMs;    // the pause after a refused try (10 ms)

// ---------------------------------------------------------------------------------------------
// The protocol, for the current work area

// The current area's semaphore file: the table's path with the extension ".@S@", or in
// SemaphoreFolder under the table's file name with that extension.
void SemaphoreFileName(std::string& name);

// Carries out one action; see above. Nothing for a table opened exclusively, for an area
// without a table, or before LOGIN (LOGIN itself aside).
void HandleSemafore(std::uint8_t action);

// The semaphore lock: SemaphoreLockTries tries, SemaphorePauseMs apart; 1202 when refused.
bool LockIndexSemaphore(std::uint8_t action);
void UnlockIndexSemaphore(std::uint8_t action);

// The nestable read and write brackets of the work-area engine (IndexHookTable slots 23, 24):
// true when the bracket opened (or closed) as above, false after a failure of its own.
bool SetReadSemaphoreProc(bool on);
bool SetLockSemaphoreProc(bool on);

// Inside a write bracket of the current area: steps the generation at once, so that every other
// program reads its index headers again at its next bracket (an index mended in place is read
// anew everywhere). False outside a write bracket.
bool StepIndexGeneration();

// Stores an error like SetError; with immediate error handling off raises it as EOrvelError,
// the error staying stored.
void ReportIndexError(std::uint16_t code, const std::string& message);

}  // namespace xbase
