/*
 * Counts and records the process's file system calls by defining pread, pwrite, pwritev, fcntl,
 * fstat, stat, fsync and fdatasync with C linkage, so calls to them land here first. Each wrapper
 * bumps a counter in the shared `counts`, appends a RecordedCall when `recording` is set, then
 * forwards to the next definition found with dlsym(RTLD_NEXT). ReadWrittenBytes and MakeCallsAgain
 * call those next definitions directly, so replaying a recording neither counts nor records it.
 * The expected order is: record, then ReadWrittenBytes on the recording, then MakeCallsAgain with
 * the bytes it filled.
 */
#include "bench/SystemCalls.h"

#include <dlfcn.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cstdarg>
#include <string>

namespace {

// Never reset; callers measure an operation as the difference of two snapshots.
bench::SystemCallCounts counts;
// Null means not recording; the vector belongs to whoever passed it to RecordSystemCalls.
std::vector<bench::RecordedCall>* recording = nullptr;
// Only appended to, so an index handed out stays valid for the life of the process.
std::vector<std::string> statPaths;  // every path a recorded stat was given

// Returns the index of an earlier equal path, searching from the newest, else appends it:
// stat("a"), stat("b"), stat("a") give 0, 1, 0.
int PathNumber(const char* path) {
  for (std::size_t n = statPaths.size(); n-- > 0;)
    if (statPaths[n] == path) return static_cast<int>(n);
  statPaths.emplace_back(path);
  return static_cast<int>(statPaths.size() - 1);
}

template <typename Function>
Function Next(const char* name) {
  // RTLD_NEXT skips this object's own definition, so the wrappers reach the C library instead of
  // calling themselves.
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

void Record(bench::RecordedCall::Kind kind, int fd) {
  if (recording != nullptr) recording->push_back({kind, fd});
}

// Both pwrite and pwritev are recorded this way, as one kWrite of their total length.
void RecordWrite(int fd, off_t offset, std::size_t length) {
  if (recording != nullptr)
    recording->push_back({bench::RecordedCall::kWrite, fd, static_cast<std::uint64_t>(offset), length});
}

bool IsLockCommand(int command) {
  switch (command) {
    case F_GETLK: case F_SETLK: case F_SETLKW: case F_OFD_GETLK: case F_OFD_SETLK: case F_OFD_SETLKW: return true;
    default: return false;
  }
}

// Each user keeps the looked-up pointer in its own function-local static, so the look-up happens
// once per user.
const auto nextPread = [] { return Next<ssize_t (*)(int, void*, size_t, off_t)>("pread"); };
const auto nextFcntl = [] { return Next<int (*)(int, int, ...)>("fcntl"); };
const auto nextFstat = [] { return Next<int (*)(int, struct stat*)>("fstat"); };
const auto nextStat = [] { return Next<int (*)(const char*, struct stat*)>("stat"); };
const auto nextPwrite = [] { return Next<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite"); };
const auto nextFsync = [] { return Next<int (*)(int)>("fsync"); };
const auto nextFdatasync = [] { return Next<int (*)(int)>("fdatasync"); };

}  // namespace

namespace bench {

SystemCallCounts CountedSystemCalls() { return counts; }

void RecordSystemCalls(std::vector<RecordedCall>* calls) { recording = calls; }

const char* RecordedPath(int path) { return statPaths.at(static_cast<std::size_t>(path)).c_str(); }

// The calls are updated in place. For two writes of 10 and 20 bytes into a file holding only 4
// bytes at the first place, the first gets written 0 and length 4, and the second gets written 4.
// A failed or empty read leaves length 0.
void ReadWrittenBytes(std::span<RecordedCall> calls, std::vector<unsigned char>& bytes) {
  static const auto pread = nextPread();
  bytes.clear();
  for (RecordedCall& call : calls) {
    if (call.kind != RecordedCall::kWrite) continue;
    call.written = bytes.size();
    bytes.resize(bytes.size() + call.length);
    const ssize_t read = pread(call.fd, bytes.data() + call.written, call.length, static_cast<off_t>(call.offset));
    call.length = read > 0 ? static_cast<std::size_t>(read) : 0;
    bytes.resize(call.written + call.length);
  }
}

void MakeCallsAgain(std::span<const RecordedCall> calls, const std::vector<unsigned char>& written) {
  static const auto pread = nextPread();
  static const auto pwrite = nextPwrite();
  static const auto fcntl = nextFcntl();
  static const auto fstat = nextFstat();
  static const auto stat = nextStat();
  static const auto fsync = nextFsync();
  static const auto fdatasync = nextFdatasync();
  // Shared by every replay and only grown, up to the longest read; what is read into it is thrown
  // away.
  static std::vector<unsigned char> buffer;
  for (const RecordedCall& call : calls) {
    switch (call.kind) {
      case RecordedCall::kRead:
        if (buffer.size() < call.length) buffer.resize(call.length);
        pread(call.fd, buffer.data(), call.length, static_cast<off_t>(call.offset));
        break;
      case RecordedCall::kLock: {
        if (IsLockCommand(call.command)) {
          // Passed as a copy, since a command such as F_GETLK writes its answer back into the
          // struct.
          struct flock lock = call.lock;
          fcntl(call.fd, call.command, &lock);
        } else {
          fcntl(call.fd, call.command, call.argument);
        }
        break;
      }
      case RecordedCall::kSize: {
        struct stat status {};
        // A stat is recorded with fd -1 and a path index, and an fstat with path -1, so the index
        // alone chooses between them.
        if (call.path >= 0)
          stat(RecordedPath(call.path), &status);
        else
          fstat(call.fd, &status);
        break;
      }
      case RecordedCall::kWrite:
        // Writes whose bytes ReadWrittenBytes found nothing for are left out.
        if (call.length > 0) pwrite(call.fd, written.data() + call.written, call.length, static_cast<off_t>(call.offset));
        break;
      case RecordedCall::kSync:
        (call.command == 0 ? fsync : fdatasync)(call.fd);
        break;
    }
  }
}

}  // namespace bench

extern "C" {

ssize_t pread(int fd, void* buffer, size_t count, off_t offset) {
  static const auto next = nextPread();
  // Counted whether or not a recording is set.
  ++counts.reads;
  if (recording != nullptr) {
    recording->push_back({bench::RecordedCall::kRead, fd, static_cast<std::uint64_t>(offset), count});
  }
  return next(fd, buffer, count, offset);
}

ssize_t pwrite(int fd, const void* buffer, size_t count, off_t offset) {
  static const auto next = nextPwrite();
  ++counts.writes;
  RecordWrite(fd, offset, count);
  return next(fd, buffer, count, offset);
}

ssize_t pwritev(int fd, const struct iovec* pieces, int count, off_t offset) {
  static const auto next = Next<ssize_t (*)(int, const struct iovec*, int, off_t)>("pwritev");
  ++counts.writes;
  if (recording != nullptr) {
    std::size_t length = 0;
    for (int n = 0; n < count; ++n) length += pieces[n].iov_len;
    RecordWrite(fd, offset, length);
  }
  return next(fd, pieces, count, offset);
}

// Every command the library gives takes an int or a pointer as its third argument.
int fcntl(int fd, int command, ...) {
  static const auto next = nextFcntl();
  va_list arguments;
  va_start(arguments, command);
  void* argument = va_arg(arguments, void*);
  va_end(arguments);
  ++counts.locks;
  if (recording != nullptr) {
    bench::RecordedCall call{bench::RecordedCall::kLock, fd};
    call.command = command;
    // The flock struct is copied now, so replay does not depend on the caller's memory.
    if (IsLockCommand(command))
      call.lock = *static_cast<const struct flock*>(argument);
    else
      call.argument = reinterpret_cast<std::uintptr_t>(argument);
    recording->push_back(call);
  }
  return next(fd, command, argument);
}

int fstat(int fd, struct stat* status) {
  static const auto next = nextFstat();
  ++counts.sizes;
  Record(bench::RecordedCall::kSize, fd);
  return next(fd, status);
}

int stat(const char* path, struct stat* status) {
  static const auto next = nextStat();
  ++counts.sizes;
  if (recording != nullptr) {
    bench::RecordedCall call{bench::RecordedCall::kSize};
    call.path = PathNumber(path);
    recording->push_back(call);
  }
  return next(path, status);
}

// A recorded fsync has command 0, a fdatasync 1.
int fsync(int fd) {
  static const auto next = nextFsync();
  ++counts.syncs;
  Record(bench::RecordedCall::kSync, fd);
  return next(fd);
}

int fdatasync(int fd) {
  static const auto next = nextFdatasync();
  ++counts.syncs;
  if (recording != nullptr) {
    bench::RecordedCall call{bench::RecordedCall::kSync, fd};
    call.command = 1;
    recording->push_back(call);
  }
  return next(fd);
}

}  // extern "C"
