/*
 * Wraps one open memo file for positioned reads and writes. Open records the file's device and
 * inode so IsFileAt can tell whether a path still names the same file, and maps up to headerBytes
 * of its start read-only so small reads there are a memcpy. In exclusive mode, reads of at most
 * half of kWindow go through a page-aligned window buffer. Each WriteAt then calls Wrote, so the
 * window and the remembered size follow the bytes actually written.
 */
#include "xbase/memo/MemoFileIo.h"

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>

#include "platform/os/ErrnoCodes.h"

namespace xbase {

MemoFileIo::~MemoFileIo() { Close(); }

std::uint16_t MemoFileIo::Open(const std::string& path, platform::os::ShareMode share,
                               std::size_t headerBytes, platform::os::FileAccess access) {
  // Reopening an object first releases the previous handle, mapping and window.
  Close();
  exclusive_ = share == platform::os::ShareMode::kExclusive;
  keepSize_ = sizeKnown_ = false;
  std::uint16_t code = file_.Open(path, access, share);
  struct stat status {};
  if (code == 0 && fstat(file_.Descriptor(), &status) != 0) code = platform::os::DosErrorCode(errno);
  // A failed open or fstat closes the handle and returns the code, leaving nothing mapped.
  if (code != 0) {
    file_.Close();
    return code;
  }
  device_ = status.st_dev;
  inode_ = status.st_ino;
  const auto size = static_cast<std::uint64_t>(status.st_size);
  // Only an exclusive open takes the size from fstat.
  if (exclusive_) size_ = size;
  // The mapping never reaches past the file's current size. An empty file or zero headerBytes maps
  // nothing, and a failed mmap leaves reads going to the file.
  const std::size_t mapped = static_cast<std::size_t>(std::min<std::uint64_t>(headerBytes, size));
  if (mapped > 0) {
    void* header = mmap(nullptr, mapped, PROT_READ, MAP_SHARED, file_.Descriptor(), 0);
    if (header != MAP_FAILED) {
      header_ = static_cast<const std::uint8_t*>(header);
      headerBytes_ = mapped;
    }
  }
  return 0;
}

std::uint16_t MemoFileIo::Close() {
  window_.clear();
  if (header_ != nullptr) munmap(const_cast<std::uint8_t*>(header_), headerBytes_);
  header_ = nullptr;
  headerBytes_ = 0;
  keepSize_ = sizeKnown_ = false;
  return file_.Close();
}

bool MemoFileIo::IsFileAt(const std::string& path) const {
  struct stat status {};
  return stat(path.c_str(), &status) == 0 && status.st_dev == device_ && status.st_ino == inode_;
}

platform::os::Transfer MemoFileIo::ReadAt(std::uint64_t offset, void* buffer,
                                          std::size_t length) const {
  if (length == 0) return {};
  // Only bytes the file is known to have: a read of a mapped page past its end kills.
  if (header_ != nullptr && offset + length <= headerBytes_ && SizeKnown() && offset + length <= size_) {
    std::memcpy(buffer, header_ + offset, length);
    return {length, 0};
  }
  // Shared opens and reads over half the window go straight to the file.
  if (!exclusive_ || length > kWindow / 2) return file_.ReadAt(offset, buffer, length);
  if (window_.empty() || offset < windowStart_ || offset + length > windowStart_ + kWindow) {
    // The window starts on a page at or before offset, so that it holds the whole request.
    windowStart_ = offset / 4096 * 4096;
    window_.resize(kWindow);
    const platform::os::Transfer read = file_.ReadAt(windowStart_, window_.data(), kWindow);
    // The window keeps only the bytes read, so near the file's end it is short. For example, a
    // window at 8192 holding 100 bytes gives a read of 80 at 8250 only 42 bytes (100 - 58).
    window_.resize(read.count);
    if (read.code != 0) {
      window_.clear();
      return read;
    }
  }
  platform::os::Transfer result;
  const std::uint64_t at = offset - windowStart_;
  // An offset past the window's data returns count 0 with code 0, the end-of-file result.
  if (at < window_.size()) {
    result.count = std::min<std::size_t>(length, window_.size() - at);
    std::memcpy(buffer, window_.data() + at, result.count);
  }
  return result;
}

void MemoFileIo::Wrote(std::uint64_t offset, const void* data, std::size_t count) {
  if (SizeKnown()) size_ = std::max(size_, offset + count);
  // A write that does not overlap the window leaves it as it is.
  if (window_.empty() || offset >= windowStart_ + kWindow || offset + count <= windowStart_) return;
  // Bytes the window holds take the new ones; else it forgets what it may no longer hold as
  // the file does.
  if (data != nullptr && offset >= windowStart_ && offset + count <= windowStart_ + window_.size())
    std::memcpy(window_.data() + (offset - windowStart_), data, count);
  else
    window_.clear();
}

platform::os::Transfer MemoFileIo::WriteAt(std::uint64_t offset, const void* data,
                                           std::size_t length) {
  const platform::os::Transfer written = file_.WriteAt(offset, data, length);
  // After a failure the size is asked again.
  if (written.code != 0) sizeKnown_ = false;
  // Only the count the system accepted is applied to the window and size.
  Wrote(offset, data, written.count);
  return written;
}

platform::os::Transfer MemoFileIo::WriteAt(std::uint64_t offset, const iovec* pieces, int count) {
  std::size_t length = 0;
  for (int i = 0; i < count; ++i) length += pieces[i].iov_len;
  platform::os::Transfer result;
  // Most writes go at once; the pieces left after a short one are copied and written on.
  std::vector<iovec> rest;
  const iovec* next = pieces;
  int left = count;
  while (result.count < length) {
    // At most IOV_MAX pieces go per call; the loop carries on with the rest from the advanced
    // offset.
    const ssize_t done =
        pwritev(file_.Descriptor(), next, std::min(left, IOV_MAX), static_cast<off_t>(offset + result.count));
    if (done < 0) {
      if (errno == EINTR) continue;
      result.code = platform::os::DosErrorCode(errno, platform::os::IoOperation::kWrite);
      break;
    }
    // A write that takes no bytes is reported as a full disk rather than retried forever.
    if (done == 0) {
      result.code = platform::os::DosErrorCode(ENOSPC, platform::os::IoOperation::kWrite);
      break;
    }
    result.count += static_cast<std::size_t>(done);
    if (result.count == length) break;
    // The caller's pieces are const, so they are copied once before any piece is adjusted.
    if (rest.empty()) {
      rest.assign(next, next + left);
      next = rest.data();
    }
    // Past the pieces written whole, and into the one written in part.
    auto* piece = const_cast<iovec*>(next);
    // For example, with pieces of 512 and 300 and 700 bytes done, the first is skipped and the
    // second advanced by 188, leaving 112 bytes and left one less.
    for (auto skip = static_cast<std::size_t>(done); skip > 0;) {
      const std::size_t taken = std::min(skip, piece->iov_len);
      piece->iov_base = static_cast<std::uint8_t*>(piece->iov_base) + taken;
      piece->iov_len -= taken;
      skip -= taken;
      if (piece->iov_len == 0) {
        ++piece;
        --left;
      }
    }
    next = piece;
  }
  if (result.code != 0) sizeKnown_ = false;
  // With no data given, a window overlapping the written range is cleared.
  Wrote(offset, nullptr, result.count);
  return result;
}

std::uint16_t MemoFileIo::Size(std::uint64_t& size) const {
  if (SizeKnown()) {
    size = size_;
    return 0;
  }
  const std::uint16_t code = file_.Size(size);
  // A size asked of the file is remembered only while keepSize_ is set.
  if (code == 0 && keepSize_) {
    size_ = size;
    sizeKnown_ = true;
  }
  return code;
}

}  // namespace xbase
