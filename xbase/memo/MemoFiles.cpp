// Memo files: the dialect of a table, opening, closing and creating its memo file.

#include <algorithm>
#include <array>

#include "xbase/core/ByteOrder.h"
#include "xbase/core/ovcommon.h"
#include "xbase/core/ovutils.h"
#include "xbase/dbf/ovdbflow.h"
#include "xbase/memo/MemoInternal.h"

namespace xbase {
namespace {

// The block size is stored big-endian in the last two of these bytes, so a FoxPro header is never
// read further.
constexpr std::size_t kFoxProHeader = 8;   // the part of a FoxPro header that says anything
// A dBase IV header keeps its block size little-endian at bytes 20 and 21; this is also the span
// HeaderBytes maps for it.
constexpr std::size_t kDbase4Header = 24;

// Only these four version bytes count as a memo dialect; GetMemoType answers DefaultVersionByte
// for any other.
bool IsMemoDialect(std::uint8_t version) {
  return version == MemoDbase3 || version == MemoDbase4 || version == MemoFoxPro ||
         version == MemoDbase4Level7;
}

}  // namespace

namespace memo {

// A dBase III file always has 512-byte blocks and is not read; other dialects read the header from
// offset 0, and a read short of `needed` yields 100.
std::uint16_t ReadBlockSize(MemoDescriptor& memo) {
  if (memo::IsDbase3(memo.Dialect)) {
    memo.BlockSize = 512;
    return 0;
  }
  std::array<std::uint8_t, kDbase4Header> header{};
  const bool foxPro = memo::IsFoxPro(memo.Dialect);
  const std::size_t needed = foxPro ? kFoxProHeader : kDbase4Header;
  const auto read = memo.MemoFile.ReadAt(0, header.data(), needed);
  if (read.code != 0) return read.code;
  if (read.count < needed) return 100;
  // For example, FoxPro bytes 6 and 7 of 0x00 0x40 give 64, and dBase IV bytes 20 and 21 of 0x00
  // 0x02 give 512; a stored 0 takes DefaultMemoBlockSize.
  const std::uint16_t stored = foxPro ? static_cast<std::uint16_t>(header[6] << 8 | header[7])
                                      : GetLE16(&header[20]);
  memo.BlockSize = stored != 0 ? stored : DefaultMemoBlockSize;
  // A size nobody can have: the library's own default stands in.
  if (memo.BlockSize == 0) memo.BlockSize = 512;
  return 0;
}

// FirstDataOffset rounds this up to whole blocks, so a 24-byte dBase IV header with 64-byte blocks
// puts the first memo at 64.
std::size_t HeaderBytes(const MemoDescriptor& memo) { return IsDbase4(memo.Dialect) ? kDbase4Header : 512; }

std::uint16_t ReopenMemoFile(const WorkAreaRecord& area, MemoDescriptor& memo) {
  // The file opens exclusively when the table does or network locking is off.
  std::uint16_t mode = area.ExclusiveFlag || !NetworkLocking ? OpenModeExclusive : OpenModeShared;
  // An override below 65535 replaces the mode with its low byte.
  if (OpenModeOverride < 65535) mode = OpenModeOverride & 0xFF;
  // For example, 0x42 masks to 0x40 and opens shared, while 0x12 masks to 0x10 and opens
  // exclusively.
  const bool shared = (mode & 0x70) == 0x40;
  return memo.MemoFile.Open(memo.MemoFileName,
                            shared ? platform::os::ShareMode::kShared : platform::os::ShareMode::kExclusive,
                            HeaderBytes(memo),
                            IsReadOnlyOpen(area) ? platform::os::FileAccess::kRead : platform::os::FileAccess::kReadWrite);
}

std::optional<MemoArea> CurrentMemoArea(std::string_view routine) {
  WorkAreaRecord* area = WorkArea(CurrentWorkArea);
  if (area != nullptr && area->MemoDescriptor != nullptr) return MemoArea{*area, *area->MemoDescriptor};
  // CheckMemoArea sets the error: either no area is open, or 1019 for an area without a memo
  // field.
  CheckMemoArea(routine);  // reports what is missing
  return std::nullopt;
}

MemoDescriptor* MemoOf(std::uint8_t n) {
  WorkAreaRecord* area = WorkArea(n);
  return area != nullptr ? area->MemoDescriptor.get() : nullptr;
}

}  // namespace memo

std::uint8_t GetMemoType() {
  if (CheckAreaOpen("GetMemoType")) return DefaultVersionByte;
  // The table header's first byte picks the dialect; CheckAreaOpen above has already reported a
  // missing area.
  const std::uint8_t version = WorkArea(CurrentWorkArea)->Header[0];
  return IsMemoDialect(version) ? version : DefaultVersionByte;
}

bool IsFoxProMemo() {
  const MemoDescriptor* memo = memo::MemoOf(CurrentWorkArea);
  return memo != nullptr && memo::IsFoxPro(memo->Dialect);
}

bool IsDbase4Memo() {
  const MemoDescriptor* memo = memo::MemoOf(CurrentWorkArea);
  return memo != nullptr && memo::IsDbase4(memo->Dialect);
}

bool IsDbase3Memo() { return IsDbase3Memo(CurrentWorkArea); }

bool IsDbase3Memo(std::uint8_t area) {
  const MemoDescriptor* memo = memo::MemoOf(area);
  return memo != nullptr && memo::IsDbase3(memo->Dialect);
}

void OpenMemofile(const std::string& name) {
  ErrorCode = 0;
  if (CheckAreaOpen("USE")) return;
  WorkAreaRecord& area = *WorkArea(CurrentWorkArea);
  const std::uint8_t dialect = GetMemoType();
  const std::string fileName = ResolvedFileName(DefaultExtension(name, MemoFileExt(dialect)));
  // An area holds one memo file; a second open is refused with 1007 and leaves the first in place.
  if (area.MemoDescriptor != nullptr) {
    SetError(1007, fileName + " [USE]");
    return;
  }
  // A pack cut short is rolled back and its files removed before this file is opened, so records
  // and memo file agree.
  if (!memo::EndUnfinishedPack(area)) return;
  auto memo = std::make_shared<MemoDescriptor>();
  memo->MemoFileName = fileName;
  memo->Dialect = dialect;
  std::uint16_t code = memo::ReopenMemoFile(area, *memo);
  if (code != 0) {
    SetError(code, "Memo file not found: " + fileName + " [USE]");
    return;
  }
  code = memo::ReadBlockSize(*memo);
  if (code != 0) {
    SetError(code, "Memo file header cut short: " + fileName + " [USE]");
    return;
  }
  // The descriptor is attached only after both the open and the header read succeed, so any
  // failure leaves the area without a memo.
  area.MemoDescriptor = std::move(memo);
}

void CloseMemofile() {
  WorkAreaRecord* area = WorkArea(CurrentWorkArea);
  if (area == nullptr || area->MemoDescriptor == nullptr) return;
  // The descriptor is detached before the close, so the area has no memo file even when closing
  // fails.
  const std::shared_ptr<MemoDescriptor> memo = std::move(area->MemoDescriptor);
  const std::uint16_t code = memo->MemoFile.Close();
  ErrorCode = code;
  if (code != 0) SetError(code, memo->MemoFileName + " [CloseMemofile]");
}

void CreateMemofile(const std::string& name) {
  CreateMemoFileForVersion(name, DefaultVersionByte, DefaultMemoBlockSize, "CreateMemofile()");
}

void CreateMemo(const std::string& name) {
  CloseMemofile();
  // A failed close stops here, so the old file is never replaced under an open descriptor.
  if (ErrorCode != 0) return;
  // The new file must be of the dialect the open will read it in.
  CreateMemoFileForVersion(name, GetMemoType(), DefaultMemoBlockSize, "CreateMemofile()");
  // The file is opened only when creating it set no error.
  if (ErrorCode == 0) OpenMemofile(name);
}

}  // namespace xbase
