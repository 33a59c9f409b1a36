/*
 * Keeps an in-process record of each descriptor's write-locked byte ranges and mirrors each range
 * into an open-file-description lock through fcntl. LockFileRange refuses a range that overlaps
 * one the descriptor already holds, and records the range only after the kernel grants it.
 * UnlockFileRange releases only an exact offset and length that are held. ChangeFileLock and
 * ProbeFileRange go to the kernel without touching the record, and ForgetFileLocks or
 * CloseLockedFile drop a descriptor's entry.
 */
#include "platform/os/ByteRangeLocks.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <limits>
#include <map>
#include <unordered_map>

#include "platform/os/ErrnoCodes.h"

namespace platform::os {
namespace {

// Per descriptor: held ranges by start offset, mapped to their length. Ranges of one
// descriptor never overlap, since an overlapping lock is refused.
using HeldRanges = std::map<std::int64_t, std::int64_t>;

// A descriptor's held ranges, and the node of the range released last, which its next lock
// takes: a program that locks and unlocks one range over and over allocates nothing.
struct DescriptorLocks {
  HeldRanges held;
  HeldRanges::node_type spare;
};

std::unordered_map<int, DescriptorLocks>& Registry() {
  static std::unordered_map<int, DescriptorLocks> registry;
  return registry;
}

bool ValidRange(std::int64_t offset, std::int64_t length) {
  // Rejects negative offsets, lengths of zero or less, and ends past the int64 limit: with max as
  // that limit, offset max-10 and length 10 pass, while offset max-9 and length 10 fail.
  return offset >= 0 && length > 0 && offset <= std::numeric_limits<std::int64_t>::max() - length;
}

bool OverlapsHeld(const HeldRanges& held, std::int64_t offset, std::int64_t length) {
  // Only the first range starting at or after offset, or the one just before it, can overlap. With
  // {10:5} held (bytes 10 to 14), 12 with length 2 overlaps because 10+5 > 12, while 15 with
  // length 3 does not.
  auto next = held.lower_bound(offset);
  if (next != held.end() && next->first < offset + length) return true;
  if (next == held.begin()) return false;
  const auto& [start, len] = *std::prev(next);
  return start + len > offset;
}

int SetOfdLock(int fd, short type, std::int64_t offset, std::int64_t length) {
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = offset;
  lock.l_len = length;
  // F_OFD_SETLK does not wait, so any conflict returns its errno at once; only EINTR is retried.
  while (fcntl(fd, F_OFD_SETLK, &lock) != 0) {
    if (errno != EINTR) return errno;
  }
  return 0;
}

}  // namespace

std::uint16_t LockFileRange(int fd, std::int64_t offset, std::int64_t length) {
  if (!ValidRange(offset, length)) return DosErrorCode(EINVAL, IoOperation::kLock);
  auto& [held, spare] = Registry()[fd];
  if (OverlapsHeld(held, offset, length)) return kErrorLockViolation;
  // The overlap check comes first, so an overlapping request never reaches the kernel.
  if (const int err = SetOfdLock(fd, F_WRLCK, offset, length)) return DosErrorCode(err, IoOperation::kLock);
  // Reuses the node kept by the last unlock instead of allocating a new one.
  if (spare) {
    spare.key() = offset;
    spare.mapped() = length;
    held.insert(std::move(spare));
  } else {
    held.emplace(offset, length);
  }
  return 0;
}

std::uint16_t ChangeFileLock(int fd, LockKind kind, std::int64_t offset, std::int64_t length) {
  if (!ValidRange(offset, length)) return DosErrorCode(EINVAL, IoOperation::kLock);
  // Any kind that is neither read nor write unlocks; HoldsFileRange never sees these changes.
  const short type = kind == LockKind::kRead ? F_RDLCK : kind == LockKind::kWrite ? F_WRLCK : F_UNLCK;
  const int err = SetOfdLock(fd, type, offset, length);
  return err == 0 ? 0 : DosErrorCode(err, IoOperation::kLock);
}

std::uint16_t UnlockFileRange(int fd, std::int64_t offset, std::int64_t length) {
  const auto entry = Registry().find(fd);
  if (entry == Registry().end()) return kErrorNotLocked;
  DescriptorLocks& locks = entry->second;
  const auto range = locks.held.find(offset);
  // A sub-range, or the same offset with another length, gets kErrorNotLocked.
  if (range == locks.held.end() || range->second != length) return kErrorNotLocked;
  // The kernel unlock comes first, so if it fails the range stays recorded.
  if (const int err = SetOfdLock(fd, F_UNLCK, offset, length))
    return DosErrorCode(err, IoOperation::kLock);
  // The descriptor's entry stays, empty, for its next lock, until the descriptor is forgotten.
  locks.spare = locks.held.extract(range);
  return 0;
}

bool HoldsFileRange(int fd, std::int64_t offset, std::int64_t length) {
  const auto entry = Registry().find(fd);
  if (entry == Registry().end()) return false;
  const auto range = entry->second.held.find(offset);
  return range != entry->second.held.end() && range->second == length;
}

// Changes only the record; no kernel lock is released here.
void ForgetFileLocks(int fd) { Registry().erase(fd); }

int CloseLockedFile(int fd) {
  ForgetFileLocks(fd);
  return close(fd) == 0 ? 0 : errno;
}

std::optional<ForeignLock> ProbeFileRange(int fd, std::int64_t offset, std::int64_t length) {
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  lock.l_start = offset;
  lock.l_len = length;
  // Only a lock from another open file description is reported; F_UNLCK means there is none, and
  // both that and a failed fcntl give nullopt.
  if (fcntl(fd, F_OFD_GETLK, &lock) != 0 || lock.l_type == F_UNLCK) return std::nullopt;
  return ForeignLock{lock.l_type == F_WRLCK, lock.l_start, lock.l_len};
}

}  // namespace platform::os
