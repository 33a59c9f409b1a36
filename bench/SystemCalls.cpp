#include "bench/SystemCalls.h"

#include <dlfcn.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cstdarg>

namespace {

bench::SystemCallCounts counts;
std::vector<bench::RecordedCall>* recording = nullptr;

template <typename Function>
Function Next(const char* name) {
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

void Record(bench::RecordedCall::Kind kind, int fd) {
  if (recording != nullptr) recording->push_back({kind, fd});
}

bool IsLockCommand(int command) {
  switch (command) {
    case F_GETLK: case F_SETLK: case F_SETLKW: case F_OFD_GETLK: case F_OFD_SETLK: case F_OFD_SETLKW: return true;
    default: return false;
  }
}

const auto nextPread = [] { return Next<ssize_t (*)(int, void*, size_t, off_t)>("pread"); };
const auto nextFcntl = [] { return Next<int (*)(int, int, ...)>("fcntl"); };
const auto nextFstat = [] { return Next<int (*)(int, struct stat*)>("fstat"); };

}  // namespace

namespace bench {

SystemCallCounts CountedSystemCalls() { return counts; }

void RecordSystemCalls(std::vector<RecordedCall>* calls) { recording = calls; }

void MakeCallsAgain(std::span<const RecordedCall> calls) {
  static const auto pread = nextPread();
  static const auto fcntl = nextFcntl();
  static const auto fstat = nextFstat();
  static std::vector<unsigned char> buffer;
  for (const RecordedCall& call : calls) {
    switch (call.kind) {
      case RecordedCall::kRead:
        if (buffer.size() < call.length) buffer.resize(call.length);
        pread(call.fd, buffer.data(), call.length, static_cast<off_t>(call.offset));
        break;
      case RecordedCall::kLock: {
        if (IsLockCommand(call.command)) {
          struct flock lock = call.lock;
          fcntl(call.fd, call.command, &lock);
        } else {
          fcntl(call.fd, call.command, call.argument);
        }
        break;
      }
      case RecordedCall::kSize: {
        struct stat status {};
        fstat(call.fd, &status);
        break;
      }
      case RecordedCall::kWrite:
      case RecordedCall::kSync:
        break;
    }
  }
}

}  // namespace bench

extern "C" {

ssize_t pread(int fd, void* buffer, size_t count, off_t offset) {
  static const auto next = nextPread();
  ++counts.reads;
  if (recording != nullptr) {
    recording->push_back({bench::RecordedCall::kRead, fd, static_cast<std::uint64_t>(offset), count});
  }
  return next(fd, buffer, count, offset);
}

ssize_t pwrite(int fd, const void* buffer, size_t count, off_t offset) {
  static const auto next = Next<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite");
  ++counts.writes;
  Record(bench::RecordedCall::kWrite, fd);
  return next(fd, buffer, count, offset);
}

ssize_t pwritev(int fd, const struct iovec* pieces, int count, off_t offset) {
  static const auto next = Next<ssize_t (*)(int, const struct iovec*, int, off_t)>("pwritev");
  ++counts.writes;
  Record(bench::RecordedCall::kWrite, fd);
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
  static const auto next = Next<int (*)(const char*, struct stat*)>("stat");
  ++counts.sizes;
  return next(path, status);
}

int fsync(int fd) {
  static const auto next = Next<int (*)(int)>("fsync");
  ++counts.syncs;
  Record(bench::RecordedCall::kSync, fd);
  return next(fd);
}

int fdatasync(int fd) {
  static const auto next = Next<int (*)(int)>("fdatasync");
  ++counts.syncs;
  Record(bench::RecordedCall::kSync, fd);
  return next(fd);
}

}  // extern "C"
