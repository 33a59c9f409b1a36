#pragma once
// The file system calls this process makes, counted by kind, for the benchmarks that print them
// per operation. SystemCalls.cpp, linked into a benchmark, stands in front of the C library's
// calls (the library's files are linked into the same program and call through it). The calls
// can also be recorded and made again on their own: the floor of what an operation's system
// calls cost, measured on the same files in the same run.

#include <fcntl.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace bench {

struct SystemCallCounts {
  std::uint64_t reads = 0;   // pread
  std::uint64_t writes = 0;  // pwrite, pwritev
  std::uint64_t locks = 0;   // fcntl
  std::uint64_t sizes = 0;   // fstat, stat
  std::uint64_t syncs = 0;   // fsync, fdatasync

  std::uint64_t Total() const { return reads + writes + locks + sizes + syncs; }
  SystemCallCounts operator-(const SystemCallCounts& before) const {
    return {reads - before.reads, writes - before.writes, locks - before.locks, sizes - before.sizes,
            syncs - before.syncs};
  }
  SystemCallCounts operator+(const SystemCallCounts& more) const {
    return {reads + more.reads, writes + more.writes, locks + more.locks, sizes + more.sizes, syncs + more.syncs};
  }
};

// The counts so far.
SystemCallCounts CountedSystemCalls();

// One call as it was made: its file (or the path that stat was given), where a read or write
// was made and how long it was, or what lock command was given.
struct RecordedCall {
  enum Kind : std::uint8_t { kRead, kWrite, kLock, kSize, kSync };
  Kind kind = kRead;
  int fd = -1;
  std::uint64_t offset = 0;  // of a read or write
  std::size_t length = 0;    // of a read or write (a pwritev's pieces together)
  int command = 0;           // of fcntl
  struct flock lock {};      // of fcntl's lock commands
  std::uintptr_t argument = 0;  // of fcntl's other commands
  int path = -1;                // of stat: its place in RecordedPath
  std::size_t written = 0;      // of a write: where its bytes begin in ReadWrittenBytes's buffer
};

// The path of a recorded stat.
const char* RecordedPath(int path);

// From now on every counted call is also appended to `calls`, until it is set to null.
void RecordSystemCalls(std::vector<RecordedCall>* calls);

// Reads into `bytes` what the files hold now where the recorded writes wrote, so that making
// them again leaves every file as it is (a write past a file's end is shortened to it).
void ReadWrittenBytes(std::span<RecordedCall> calls, std::vector<unsigned char>& bytes);

// Makes the recorded calls again, straight to the system, with the same files, places, sizes,
// lock commands and syncs; the writes put down `written`, read by ReadWrittenBytes. A write that
// made its file longer is made again within it, and a pwritev as one pwrite of its pieces: the
// floor of an append leaves out what growing the file costs the system.
void MakeCallsAgain(std::span<const RecordedCall> calls, const std::vector<unsigned char>& written);

}  // namespace bench
