// The semaphore protocol of shared index files (see ovndxSemaphore.h): log-in and log-out, the
// reader count, the writer's lock and the generation, and the nestable brackets.

#include "xbase/index/ovndxSemaphore.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <atomic>
#include <chrono>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <optional>
#include <thread>

#include "platform/os/ByteRangeLocks.h"
#include "platform/os/ErrnoCodes.h"
#include "platform/os/MessagePump.h"
#include "platform/os/ShareLock.h"
#include "xbase/core/ByteOrder.h"
#include "xbase/core/ovutils.h"
#include "xbase/dbf/ovdbflow.h"
#include "xbase/index/ovndxInternal.h"

namespace xbase {

std::uint16_t ReadTimeoutSeconds = 100;
std::string SemaphoreFolder;
std::uint16_t SemaphoreLockTries = 1001;
std::uint16_t TableLockTries = 1001;
std::uint16_t SemaphorePauseMs = 10;

namespace {

std::uint64_t GenerationOf(const std::uint8_t* counters) {
  return GetLE16(counters + 2) | static_cast<std::uint64_t>(GetLE32(counters + 4)) << 16;
}

void PutGeneration(std::uint8_t* counters, std::uint64_t generation) {
  PutLE16(counters + 2, static_cast<std::uint16_t>(generation));
  PutLE32(counters + 4, static_cast<std::uint32_t>(generation >> 16));
}

}  // namespace

std::uint64_t SemaphoreRecord::Generation() const { return GenerationOf(Counters.data()); }

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::int64_t kLockOffset = 1;
constexpr std::int64_t kLockLength = 4;
// A registered reader holds a read lock on the semaphore lock's bytes and the byte after them
// for as long as it is counted: writers, who take the semaphore lock to write, wait for it
// there, and the kernel drops it with a program that dies, so that a count no lock backs is
// told from a real one by the byte after (which writers never lock).
constexpr std::int64_t kReaderByte = kLockOffset + kLockLength;
constexpr std::int64_t kReaderLockLength = kLockLength + 1;
constexpr std::int8_t kMostReaders = 127;
constexpr std::size_t kCounterBytes = std::tuple_size_v<decltype(SemaphoreRecord::Counters)>;
// How often a reader whose counters stand still looks whether its file is still the one at
// its path (a writer looks at every write).
constexpr auto kPathCheckInterval = std::chrono::seconds(1);

std::string ActionName(std::uint8_t action) {
  static constexpr const char* kNames[] = {"LOGIN", "LOGOUT", "INCREAD", "DECREAD", "LOCKSEMAPHORE",
                                           "UNLOCKSEMAPHORE"};
  return action <= UNLOCKSEMAPHORE ? kNames[action] : std::to_string(action);
}

void Pause() {
  platform::os::ProcessMessages();
  std::this_thread::sleep_for(std::chrono::milliseconds(SemaphorePauseMs));
}

// A failure of the file itself: the text, the file and the action.
bool ReportFileError(std::uint16_t code, const char* what, const SemaphoreRecord& semaphore,
                     std::uint8_t action) {
  ReportIndexError(code, what + semaphore.FileName + " " + ActionName(action));
  return false;
}

// The counters are read and written through the mapping once there is one: readers register
// at every seek, and a read and a write of the file would cost more than the seek. A file that
// was cut short (the mapping met its end, or the path's size says so) is read and written
// through the file instead, which writes it whole again, and then mapped anew. All answer 0 or
// the code of the failure and leave ErrorCode alone: they run when a bracket closes, after the
// operation has stored its result.
bool ThroughFile(const SemaphoreRecord& semaphore) {
  return !semaphore.Mapping.Mapped() || semaphore.Mapping.Cut() || semaphore.Short;
}

// Counters that another program's cut took away: the counts as this program last read them,
// and a generation that no program still logged in can take for the one it last saw (the
// clock's seconds in the high half, or one past this program's, whichever is more).
void ReplaceLostCounters(SemaphoreRecord& semaphore, std::uint64_t known) {
  const std::uint64_t seconds = static_cast<std::uint32_t>(std::time(nullptr));
  PutGeneration(semaphore.Counters.data(), std::max((known >> 16) + 1, seconds) << 16);
}

std::uint16_t ReadFileCounters(SemaphoreRecord& semaphore) {
  const std::uint64_t known = semaphore.Generation();
  std::array<std::uint8_t, kCounterBytes> bytes{};
  const platform::os::Transfer read = semaphore.File.ReadAt(0, bytes.data(), bytes.size());
  if (read.code != 0) return read.code;
  // A file of the first 4 bytes alone has no high half yet.
  if (read.count >= 4)
    semaphore.Counters = bytes;
  else
    ReplaceLostCounters(semaphore, known);
  return 0;
}

std::uint16_t ReadCounters(SemaphoreRecord& semaphore) {
  if (ThroughFile(semaphore)) return ReadFileCounters(semaphore);
  std::memcpy(semaphore.Counters.data(), semaphore.Mapping.Data(), kCounterBytes);
  return 0;
}

std::uint16_t MapCounters(SemaphoreRecord& semaphore) {
  const int error = semaphore.Mapping.Map(semaphore.File.Descriptor(), kCounterBytes);
  semaphore.Short = false;
  return error == 0 ? 0 : platform::os::DosErrorCode(error);
}

std::uint16_t WriteCounters(SemaphoreRecord& semaphore) {
  if (!ThroughFile(semaphore)) {
    std::memcpy(semaphore.Mapping.Data(), semaphore.Counters.data(), kCounterBytes);
    return 0;
  }
  const platform::os::Transfer written = semaphore.File.WriteAt(0, semaphore.Counters.data(), kCounterBytes);
  if (written.code != 0) return written.code;
  if (written.count != kCounterBytes) return 101;
  // A mapping that met the file's end holds zeros of no file now.
  return semaphore.Mapping.Mapped() ? MapCounters(semaphore) : 0;
}

// Steps the generation in the mapped counters, whoever holds the lock: the readers of a file
// that this program leaves catch up, and find that its path now names another file.
void StepMappedGeneration(SemaphoreRecord& semaphore) {
  if (ThroughFile(semaphore)) return;
  std::atomic_ref<std::uint64_t> word(*reinterpret_cast<std::uint64_t*>(semaphore.Mapping.Data()));
  std::uint64_t before = word.load();
  std::uint64_t after = 0;
  do {
    std::array<std::uint8_t, kCounterBytes> bytes;
    std::memcpy(bytes.data(), &before, kCounterBytes);
    PutGeneration(bytes.data(), GenerationOf(bytes.data()) + 1);
    std::memcpy(&after, bytes.data(), kCounterBytes);
  } while (!word.compare_exchange_weak(before, after));
}

enum class Place : std::uint8_t { kSame, kShort, kMoved };

// Whether the file at the semaphore's path is still the one this program holds open (the same
// device and inode; while it is held open no other file can take its inode), and whole. One
// system call.
Place WhereFileIs(const SemaphoreRecord& semaphore) {
  struct stat status {};
  if (stat(semaphore.FileName.c_str(), &status) != 0 || status.st_dev != semaphore.Device ||
      status.st_ino != semaphore.Inode)
    return Place::kMoved;
  return status.st_size < static_cast<off_t>(kCounterBytes) ? Place::kShort : Place::kSame;
}

bool RememberIdentity(SemaphoreRecord& semaphore) {
  struct stat status {};
  if (fstat(semaphore.File.Descriptor(), &status) != 0) return false;
  semaphore.Device = status.st_dev;
  semaphore.Inode = status.st_ino;
  return true;
}

void SetReaders(SemaphoreRecord& semaphore, int readers) {
  semaphore.Counters[1] = static_cast<std::uint8_t>(readers);
}

// A lock of the semaphore file, changed as POSIX changes one (a read lock this program holds
// becomes a write lock, and back); nothing without network locking.
std::uint16_t ChangeLock(const SemaphoreRecord& semaphore, platform::os::LockKind kind, std::int64_t offset,
                         std::int64_t length) {
  if (!NetworkLocking) return 0;
  return platform::os::ChangeFileLock(semaphore.File.Descriptor(), kind, offset, length);
}

// Another program holds a reader's lock, or the file at all. Without network locking nobody
// takes locks, and the counts are all there is.
bool OtherReaderLives(const SemaphoreRecord& semaphore) {
  return !NetworkLocking ||
         platform::os::ProbeFileRange(semaphore.File.Descriptor(), kReaderByte, 1).has_value();
}
bool OtherLoginLives(const SemaphoreRecord& semaphore) {
  return !NetworkLocking ||
         platform::os::ProbeFileRange(semaphore.File.Descriptor(), platform::os::kShareByteOffset, 1).has_value();
}

// What every time-out of the protocol tells: the lock is another program's, alive.
constexpr const char* kBusy = "The database is busy: another program is using it.";

// The semaphore lock (write) or a reader's lock (read), SemaphoreLockTries tries.
bool TakeLock(SemaphoreRecord& semaphore, platform::os::LockKind kind, std::uint8_t action) {
  const std::int64_t length = kind == platform::os::LockKind::kWrite ? kLockLength : kReaderLockLength;
  std::uint16_t code = 0;
  for (unsigned attempt = 1;; ++attempt) {
    code = ChangeLock(semaphore, kind, kLockOffset, length);
    if (code == 0) return true;
    if (attempt >= SemaphoreLockTries) break;
    Pause();
  }
  ReportIndexError(1202, kBusy + std::string("\r\nCannot lock index semaphore file: ") + semaphore.FileName +
                             " " + ActionName(action) + " (lock result code " + std::to_string(code) + ")");
  return false;
}

bool LockSemaphore(SemaphoreRecord& semaphore, std::uint8_t action) {
  if (!TakeLock(semaphore, platform::os::LockKind::kWrite, action)) return false;
  semaphore.Locked = true;
  return true;
}

// A reader that takes the semaphore lock (to write) goes back to its reader's lock.
bool UnlockSemaphore(SemaphoreRecord& semaphore, std::uint8_t action) {
  if (!semaphore.Locked) return true;
  semaphore.Locked = false;
  const auto kind = semaphore.Reading ? platform::os::LockKind::kRead : platform::os::LockKind::kNone;
  if (const std::uint16_t code = ChangeLock(semaphore, kind, kLockOffset, kLockLength))
    return ReportFileError(code, "Cannot unlock index semaphore file: ", semaphore, action);
  return true;
}

// Reads the counters under the lock, which it keeps; false (the lock given up) on failure.
bool LockAndRead(SemaphoreRecord& semaphore, std::uint8_t action) {
  if (!LockSemaphore(semaphore, action)) return false;
  const std::uint16_t code = ReadCounters(semaphore);
  if (code == 0) return true;
  UnlockSemaphore(semaphore, action);
  return ReportFileError(code, "Cannot read: ", semaphore, action);
}

// Writes the counters and gives the lock up.
bool WriteAndUnlock(SemaphoreRecord& semaphore, std::uint8_t action) {
  const std::uint16_t code = WriteCounters(semaphore);
  const bool unlocked = UnlockSemaphore(semaphore, action);
  if (code != 0) return ReportFileError(code, "Cannot write to: ", semaphore, action);
  return unlocked;
}

// Dead programs are never waited for (see OtherReaderLives): only a live one keeps a writer out
// this long.
bool ReportReadTimeout(const SemaphoreRecord& semaphore) {
  ReportIndexError(1202, kBusy + std::string("\r\n") + std::to_string(ReadTimeoutSeconds) +
                             " second timeout, cannot read: " + semaphore.FileName);
  return false;
}

bool TimedOut(Clock::time_point start) {
  return ReadTimeoutSeconds != 0 && Clock::now() - start > std::chrono::seconds(ReadTimeoutSeconds);
}

// A nesting count raised for a bracket that is opening, lowered again unless it opened: on a
// failure, reported or raised, no closing action will follow.
class OpeningNesting {
 public:
  explicit OpeningNesting(std::int32_t& nesting) : nesting_(nesting) { ++nesting_; }
  ~OpeningNesting() {
    if (!opened_) --nesting_;
  }
  OpeningNesting(const OpeningNesting&) = delete;
  OpeningNesting& operator=(const OpeningNesting&) = delete;
  bool Opened() {
    opened_ = true;
    return true;
  }

 private:
  std::int32_t& nesting_;
  bool opened_ = false;
};

// The table lock around log-in and log-out, unless the area holds it already.
class TableLock {
 public:
  explicit TableLock(const WorkAreaRecord& table) : fd_(table.DataFile.Descriptor()) {
    if (platform::os::HoldsFileRange(fd_, LockBase, 1)) return;
    for (unsigned attempt = 1;; ++attempt) {
      const std::uint32_t code = LockRegion(false, fd_, LockBase, 1);
      if (code == 0) {
        taken_ = true;
        return;
      }
      // Only another program's lock goes away: a table open for reading can take none.
      if (code != platform::os::kErrorLockViolation || attempt >= TableLockTries) return;
      Pause();
    }
  }
  ~TableLock() {
    if (taken_) LockRegion(true, fd_, LockBase, 1);
  }
  TableLock(const TableLock&) = delete;
  TableLock& operator=(const TableLock&) = delete;

  bool Held() const { return taken_ || platform::os::HoldsFileRange(fd_, LockBase, 1); }

 private:
  int fd_;
  bool taken_ = false;
};

// A table open for reading that no program may open for writing (no write permission for
// anyone), or whose semaphore file cannot be written (a read-only folder or file system): no
// program writes it, so none can change the index while this one reads.
bool OutsideTheProtocol(const WorkAreaRecord& table, const std::string& file) {
  if (!IsReadOnlyOpen(table)) return false;
  struct stat status {};
  if (fstat(table.DataFile.Descriptor(), &status) == 0 && (status.st_mode & 0222) == 0) return true;
  const std::filesystem::path path(file);
  const std::filesystem::path target = FileFound(file) ? path : path.parent_path().empty() ? "." : path.parent_path();
  return access(target.c_str(), W_OK) != 0 && (errno == EROFS || errno == EACCES || errno == EPERM);
}

bool ReportTableLockRefused(const std::string& file, std::uint8_t action) {
  ReportIndexError(1202, kBusy + std::string("\r\nCannot lock database for: ") + file +
                             " Action=" + ActionName(action) + " [Database Semaphore]");
  return false;
}

// A file nobody else holds starts afresh; one that others hold is joined. Either way the
// login is counted, written through the file (which writes a file of 4 bytes, or one cut
// short, whole), and the counters are mapped.
bool Login(SemaphoreRecord& semaphore) {
  using platform::os::FileAccess;
  using platform::os::ShareMode;
  const std::string& file = semaphore.FileName;
  const auto failed = [&](std::uint16_t code, const std::string& what) {
    ReportIndexError(code, what + file + " Action=LOGIN [Database Semaphore]");
    return false;
  };
  semaphore.Mapping.Unmap();
  std::uint16_t code = semaphore.File.Open(file, FileAccess::kReadWrite, ShareMode::kExclusive);
  if (code == 0 || code == 2) {
    code = code == 2 ? semaphore.File.CreateNew(file) : semaphore.File.Truncate(0);
    if (code != 0) return failed(code, "Cannot open/create: ");
    semaphore.Counters = {};
    const int error = platform::os::LockShareByte(semaphore.File.Descriptor(), ShareMode::kShared);
    if (error != 0) return failed(platform::os::DosErrorCode(error, platform::os::IoOperation::kShareLock), "Cannot open: ");
    if (!LockSemaphore(semaphore, LOGIN)) return false;
  } else if (code == 3 || code == 5 || code == 32 || code == 150 || code == 162 || code == 163) {
    code = semaphore.File.Open(file, FileAccess::kReadWrite, ShareMode::kShared);
    if (code != 0) return ReportFileError(code, "Cannot open: ", semaphore, LOGIN);
    if (!LockAndRead(semaphore, LOGIN)) return false;
  } else {
    return ReportFileError(code, "Cannot open/create: ", semaphore, LOGIN);
  }
  if (!RememberIdentity(semaphore)) {
    UnlockSemaphore(semaphore, LOGIN);
    return failed(platform::os::DosErrorCode(errno), "Cannot open: ");
  }
  ++semaphore.Counters[0];
  semaphore.LoginNumber = semaphore.Logins();
  if (!WriteAndUnlock(semaphore, LOGIN)) return false;
  if (const std::uint16_t mapped = MapCounters(semaphore)) return failed(mapped, "Cannot open: ");
  semaphore.LastGeneration = semaphore.Generation();
  semaphore.PathChecked = Clock::now();
  return true;
}

// The end of a write: the generation one up, the writer no longer counted.
bool EndWrite(SemaphoreRecord& semaphore, std::uint8_t action) {
  if (const std::uint16_t code = ReadCounters(semaphore)) {
    UnlockSemaphore(semaphore, action);
    return ReportFileError(code, "Cannot read: ", semaphore, action);
  }
  const std::uint64_t generation = semaphore.Generation();
  PutGeneration(semaphore.Counters.data(), generation + 1);
  SetReaders(semaphore, semaphore.Reading ? 1 : 0);
  if (!WriteAndUnlock(semaphore, action)) return false;
  // Another program's write before this one is still to be caught up with.
  if (semaphore.LastGeneration == generation) semaphore.LastGeneration = semaphore.Generation();
  return true;
}

bool Logout(SemaphoreRecord& semaphore) {
  if (!semaphore.File.IsOpen()) return true;  // a failed move to a new file left none
  if (semaphore.Locked) EndWrite(semaphore, LOGOUT);
  semaphore.LockNesting = 0;
  if (!LockAndRead(semaphore, LOGOUT)) return false;
  if (semaphore.Reading && semaphore.Readers() > 0) SetReaders(semaphore, semaphore.Readers() - 1);
  semaphore.Reading = false;
  if (semaphore.Logins() > 0) --semaphore.Counters[0];
  // Programs that died logged in are counted still; nobody else holding the file says so.
  bool last = semaphore.Logins() == 0 || !OtherLoginLives(semaphore);
  if (last) semaphore.Counters[0] = 0;
  if (!WriteAndUnlock(semaphore, LOGOUT)) return false;
  semaphore.Mapping.Unmap();
  // The path may name a file that programs logged in since it was deleted or replaced share.
  last = last && WhereFileIs(semaphore) != Place::kMoved;
  semaphore.File.Close();
  if (last) {
    // A file that another program holds after all stays; the next log-in starts it afresh.
    ndx::Restore<std::uint16_t> code(ErrorCode);
    EraseFile(semaphore.FileName);
  }
  return true;
}

// Readers counted without a reader's lock died registered (or a writer died holding the
// semaphore): the count starts again from the living, and what the dead program may have
// written is caught up with as another program's write, by this program and, through the
// generation, by every other one. The caller holds the semaphore lock and writes the counters.
void CountOnlyTheLiving(SemaphoreRecord& semaphore) {
  SetReaders(semaphore, semaphore.Reading ? 1 : 0);
  if (!OtherLoginLives(semaphore)) semaphore.Counters[0] = 1;
  PutGeneration(semaphore.Counters.data(), semaphore.Generation() + 1);
  semaphore.HeadersStale = true;
}

// Counted among the readers, holding a reader's lock. The count changes under that lock
// alone, atomically in the mapped counters: readers share it, and a writer, who changes the
// counters under the semaphore lock, excludes them all.
bool Register(SemaphoreRecord& semaphore) {
  if (!TakeLock(semaphore, platform::os::LockKind::kRead, INCREAD)) return false;
  std::uint8_t* mapped = semaphore.Mapping.Data();
  std::atomic_ref<std::uint8_t> readers(mapped[1]);
  std::uint8_t before = readers.load();
  do {
    if (static_cast<std::int8_t>(before) >= kMostReaders) {
      ChangeLock(semaphore, platform::os::LockKind::kNone, kLockOffset, kReaderLockLength);
      ReportIndexError(1202, "Too many readers registered in index semaphore file: " + semaphore.FileName + " " +
                                 ActionName(INCREAD));
      return false;
    }
  } while (!readers.compare_exchange_weak(before, static_cast<std::uint8_t>(before + 1)));
  semaphore.Reading = true;
  if (before != 0 && !OtherReaderLives(semaphore)) {
    // Those counted before hold no reader's lock: dead programs, as CountOnlyTheLiving has it.
    std::uint8_t counted = static_cast<std::uint8_t>(before + 1);
    if (readers.compare_exchange_strong(counted, 1)) {
      StepMappedGeneration(semaphore);
      // Log-ins change under the semaphore lock, which no one can hold now.
      if (!OtherLoginLives(semaphore)) std::atomic_ref<std::uint8_t>(mapped[0]).store(1);
      semaphore.HeadersStale = true;
    }
  }
  std::memcpy(semaphore.Counters.data(), mapped, kCounterBytes);
  // The file may have been cut under the mapping, or deleted or replaced at its path: looked
  // at when another program has written, and once in a while, never at every seek.
  const auto now = Clock::now();
  if (semaphore.Mapping.Cut()) {
    semaphore.MustRejoin = semaphore.HeadersStale = true;
  } else if (semaphore.Generation() != semaphore.LastGeneration || now - semaphore.PathChecked > kPathCheckInterval) {
    semaphore.PathChecked = now;
    if (WhereFileIs(semaphore) != Place::kSame) semaphore.MustRejoin = semaphore.HeadersStale = true;
  }
  return true;
}

bool Unregister(SemaphoreRecord& semaphore) {
  std::atomic_ref<std::uint8_t> readers(semaphore.Mapping.Data()[1]);
  std::uint8_t count = readers.load();
  while (static_cast<std::int8_t>(count) > 0 &&
         !readers.compare_exchange_weak(count, static_cast<std::uint8_t>(count - 1))) {
  }
  semaphore.Reading = false;
  if (const std::uint16_t code = ChangeLock(semaphore, platform::os::LockKind::kNone, kLockOffset, kReaderLockLength))
    return ReportFileError(code, "Cannot unlock index semaphore file: ", semaphore, DECREAD);
  return true;
}

// A file cut short is written whole again, in place, under the semaphore lock: every program
// holds the same file still, and their locks with it. A file deleted or replaced at its path is
// left for the one there, joined as at log-in: its generation is stepped first, so that the
// programs that still hold it look at the path at their next bracket and follow. Either way
// this program reads its index headers again. Done where a bracket opens, outside both locks
// (a reader's own lock and count go with it).
bool Rejoin(SemaphoreRecord& semaphore, const WorkAreaRecord& table, std::uint8_t action) {
  semaphore.HeadersStale = true;
  const Place place = semaphore.File.IsOpen() ? WhereFileIs(semaphore) : Place::kMoved;
  if (place != Place::kMoved) {
    semaphore.Short = true;
    if (!LockAndRead(semaphore, action) || !WriteAndUnlock(semaphore, action)) return false;
    semaphore.MustRejoin = false;
    return true;
  }
  const bool reading = semaphore.Reading;
  if (semaphore.File.IsOpen()) {
    StepMappedGeneration(semaphore);
    semaphore.Mapping.Unmap();
    semaphore.File.Close();
  }
  semaphore.Reading = false;
  semaphore.MustRejoin = true;
  const TableLock tableLock(table);
  if (!tableLock.Held()) return ReportTableLockRefused(semaphore.FileName, action);
  if (!Login(semaphore)) {
    semaphore.Mapping.Unmap();
    semaphore.File.Close();
    return false;
  }
  semaphore.MustRejoin = false;
  return !reading || Register(semaphore);
}

bool ChangeReaders(SemaphoreRecord& semaphore, const WorkAreaRecord& table, std::uint8_t action) {
  if (action == INCREAD) {
    if (semaphore.ReadNesting > 0) return ++semaphore.ReadNesting, true;
    OpeningNesting nesting(semaphore.ReadNesting);
    if (semaphore.Locked || semaphore.Reading) return nesting.Opened();
    if (semaphore.MustRejoin && !Rejoin(semaphore, table, action)) return false;
    if (!Register(semaphore)) return false;
    return nesting.Opened();
  }
  if (semaphore.ReadNesting == 0) {
    ReportIndexError(254, "Unbalanced IncRead/DecRead for semaphore file: " + semaphore.FileName + " " +
                              ActionName(action));
    return false;
  }
  if (--semaphore.ReadNesting > 0 || semaphore.Locked || !semaphore.Reading) return true;
  return Unregister(semaphore);
}

bool BeginWrite(SemaphoreRecord& semaphore, const WorkAreaRecord& table) {
  if (semaphore.LockNesting > 0 || semaphore.Locked) return ++semaphore.LockNesting, true;
  OpeningNesting nesting(semaphore.LockNesting);
  // Every write looks whether its file is still the one at the path, and whole: two programs
  // that wrote under two files would exclude nobody.
  if (!semaphore.MustRejoin && !semaphore.Mapping.Cut() && semaphore.File.IsOpen()) {
    semaphore.PathChecked = Clock::now();
    semaphore.MustRejoin = WhereFileIs(semaphore) != Place::kSame;
  }
  if ((semaphore.MustRejoin || semaphore.Mapping.Cut() || !semaphore.File.IsOpen()) &&
      !Rejoin(semaphore, table, LOCKSEMAPHORE))
    return false;
  // The semaphore lock is granted once no other reader holds its lock (this program's own
  // becomes the write lock); readers counted beyond this program are then dead ones.
  // The wait is timed from the first refusal: a lock granted at once reads no clock.
  std::optional<Clock::time_point> refused;
  while (ChangeLock(semaphore, platform::os::LockKind::kWrite, kLockOffset, kLockLength) != 0) {
    if (!refused)
      refused = Clock::now();
    else if (TimedOut(*refused))
      return ReportReadTimeout(semaphore);
    Pause();
  }
  semaphore.Locked = true;
  if (const std::uint16_t code = ReadCounters(semaphore)) {
    UnlockSemaphore(semaphore, LOCKSEMAPHORE);
    return ReportFileError(code, "Cannot read: ", semaphore, LOCKSEMAPHORE);
  }
  if (semaphore.Readers() - (semaphore.Reading ? 1 : 0) > 0) CountOnlyTheLiving(semaphore);
  SetReaders(semaphore, 1);
  if (const std::uint16_t code = WriteCounters(semaphore)) {
    UnlockSemaphore(semaphore, LOCKSEMAPHORE);
    return ReportFileError(code, "Cannot write to: ", semaphore, LOCKSEMAPHORE);
  }
  return nesting.Opened();
}

bool FinishWrite(SemaphoreRecord& semaphore) {
  if (semaphore.LockNesting == 0) {
    ReportIndexError(254, "Unbalanced Lock/Unlock for semaphore file: " + semaphore.FileName + " " +
                              ActionName(UNLOCKSEMAPHORE));
    return false;
  }
  if (--semaphore.LockNesting == 0 && semaphore.Locked) return EndWrite(semaphore, UNLOCKSEMAPHORE);
  return true;
}

SemaphoreRecord* CurrentSemaphore() { return AreaIndexOf(CurrentWorkArea).Semaphore.get(); }

// HandleSemafore with its outcome: false when the action failed (the error reported).
bool Act(std::uint8_t action) {
  if (CurrentWorkArea > WorkAreaCount - 1) {
    ReportIndexError(254, "Work area [" + std::to_string(CurrentWorkArea) + " ] out of range. [HandleSemafore]");
    return false;
  }
  const WorkAreaRecord* table = WorkArea(CurrentWorkArea);
  if (table == nullptr || table->ExclusiveFlag || action > UNLOCKSEMAPHORE) return true;
  AreaIndex& area = AreaIndexOf(CurrentWorkArea);
  if (action == LOGIN) {
    if (area.Semaphore != nullptr) return true;
    auto semaphore = std::make_unique<SemaphoreRecord>();
    SemaphoreFileName(semaphore->FileName);
    if (OutsideTheProtocol(*table, semaphore->FileName)) return true;
    const TableLock tableLock(*table);
    if (!tableLock.Held()) return ReportTableLockRefused(semaphore->FileName, action);
    if (!Login(*semaphore)) return false;
    area.Semaphore = std::move(semaphore);
    // Keys written before the log-in may point to records appended since the table was opened.
    if (WorkAreaRecord* grown = WorkArea(CurrentWorkArea)) RefreshRecCount(*grown);
    return true;
  }
  SemaphoreRecord* semaphore = area.Semaphore.get();
  if (semaphore == nullptr) return true;
  switch (action) {
    case LOGOUT: {
      // The area leaves the protocol even when the file cannot be updated: the count it
      // leaves behind is reset by the next log-in that finds the file unheld.
      const std::unique_ptr<SemaphoreRecord> leaving = std::move(area.Semaphore);
      const TableLock tableLock(*table);
      if (!tableLock.Held()) return ReportTableLockRefused(leaving->FileName, action);
      return Logout(*leaving);
    }
    case INCREAD:
    case DECREAD:
      return ChangeReaders(*semaphore, *table, action);
    case LOCKSEMAPHORE:
      return BeginWrite(*semaphore, *table);
    default:
      return FinishWrite(*semaphore);
  }
}

}  // namespace

void ReportIndexError(std::uint16_t code, const std::string& message) {
  SetError(code, message);
  if (!ImmediateErrors) RaiseOrvelError(ErrorText(code) + "\r\n" + message);
}

void SemaphoreFileName(std::string& name) {
  const WorkAreaRecord* table = WorkArea(CurrentWorkArea);
  if (table == nullptr) {
    name.clear();
    return;
  }
  name = SemaphoreFolder.empty() ? ForceExtension(table->FileName, "@S@")
                                 : SemaphoreFolder + "/" + ForceExtension(FileNameOf(table->FileName), "@S@");
}

void HandleSemafore(std::uint8_t action) { Act(action); }

bool LockIndexSemaphore(std::uint8_t action) {
  SemaphoreRecord* semaphore = CurrentSemaphore();
  return semaphore != nullptr && LockSemaphore(*semaphore, action);
}

void UnlockIndexSemaphore(std::uint8_t action) {
  if (SemaphoreRecord* semaphore = CurrentSemaphore()) UnlockSemaphore(*semaphore, action);
}

namespace {

// A closing without its opening; out of line, so that the brackets build no message.
[[gnu::noinline]] bool ReportUnbalanced(const char* routine) {
  ReportIndexError(254, std::string("Non-symmetrical Lock-Unlock [") + routine + "]");
  return false;
}

// A nestable bracket of the area: only the outermost opening and closing act, and only in an
// area logged in (for any other, a table opened exclusively among them, Act has nothing to do).
// An opening that fails raises no count.
bool Bracket(const AreaIndex& area, std::uint32_t& brackets, bool on, std::uint8_t opening, std::uint8_t closing,
             const char* routine) {
  const bool acts = area.Semaphore != nullptr || CurrentWorkArea > WorkAreaCount - 1;
  if (on) {
    if (brackets == 0 && acts && !Act(opening)) return false;
    ++brackets;
    return true;
  }
  if (brackets == 0) return ReportUnbalanced(routine);
  return --brackets > 0 || !acts || Act(closing);
}

}  // namespace

bool SetReadSemaphoreProc(bool on) {
  AreaIndex& area = AreaIndexOf(CurrentWorkArea);
  const bool done = Bracket(area, area.ReadBrackets, on, INCREAD, DECREAD, "SetReadSemaphoreProc");
  // While the bracket is held no program that keeps the index writes the table: a record read
  // again within it need not come from the file again.
  if (area.Semaphore == nullptr) return done;
  if (WorkAreaRecord* table = WorkArea(CurrentWorkArea)) {
    if (on && done && area.ReadBrackets == 1) table->ReadingHeld = true;
    if (!on && area.ReadBrackets == 0 && table->ReadingHeld) ForgetHeldRecords(*table);
  }
  return done;
}

bool SetLockSemaphoreProc(bool on) {
  AreaIndex& area = AreaIndexOf(CurrentWorkArea);
  std::uint32_t& brackets = area.LockBrackets;
  const bool opening = on && brackets == 0;
  if (!Bracket(area, brackets, on, LOCKSEMAPHORE, UNLOCKSEMAPHORE, "SetLockSemaphoreProc")) return false;
  if (!opening) return true;
  // A write starts from the index as the other programs (or a dead one) left it, before the
  // table changes: the stamps read are then held against the count they were written with.
  const auto close = [&] { Bracket(area, brackets, false, LOCKSEMAPHORE, UNLOCKSEMAPHORE, "SetLockSemaphoreProc"); };
  bool caughtUp = false;
  try {
    caughtUp = ndx::Guarded(false, [] {
      ndx::CatchUpWithGeneration();
      // What a dead or failed writer left is mended before this write starts.
      ndx::MendOrders();
      return true;
    });
  } catch (...) {
    close();
    throw;
  }
  if (!caughtUp) close();
  return caughtUp;
}

namespace ndx {

bool CatchUpWithGeneration() {
  SemaphoreRecord* semaphore = CurrentSemaphore();
  if (semaphore == nullptr || (semaphore->Generation() == semaphore->LastGeneration && !semaphore->HeadersStale))
    return false;
  // The other program may have appended the records its keys point to; the headers' stamps
  // are held against that count.
  if (WorkAreaRecord* table = WorkArea(CurrentWorkArea)) RefreshRecCount(*table);
  ReadHeaderImages();
  semaphore->LastGeneration = semaphore->Generation();
  semaphore->HeadersStale = false;
  return true;
}

}  // namespace ndx

bool StepIndexGeneration() {
  SemaphoreRecord* semaphore = CurrentSemaphore();
  if (semaphore == nullptr || !semaphore->Locked || ReadCounters(*semaphore) != 0) return false;
  const std::uint64_t generation = semaphore->Generation();
  PutGeneration(semaphore->Counters.data(), generation + 1);
  if (WriteCounters(*semaphore) != 0) return false;
  if (semaphore->LastGeneration == generation) semaphore->LastGeneration = generation + 1;
  return true;
}

bool CheckIndexGeneration() { return ndx::Guarded(false, ndx::CatchUpWithGeneration); }

}  // namespace xbase
