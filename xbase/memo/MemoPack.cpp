// Packing a memo file: the memos the table's records point to are copied into a new file (the
// table's name with $$$), and only when it is whole are the records' pointers rewritten and the
// new file renamed over the old one, so that a pack that fails leaves table and memo file as
// they were, also when the program dies on the way. Before the first pointer is rewritten the
// old ones go into a journal (the table's name with $$J), which is removed once the rename is
// done: a journal found next to the new file tells of a pack cut short before its rename,
// whose pointers are then put back (EndUnfinishedPack), and one found alone of a pack that got
// through. The table must be held exclusively: another program could otherwise add a memo to
// the old file meanwhile.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

#include "platform/os/ErrnoCodes.h"
#include "xbase/core/ByteOrder.h"
#include "xbase/core/ovcommon.h"
#include "xbase/core/ovutils.h"
#include "xbase/dbf/MemoField.h"
#include "xbase/dbf/ovdbflow.h"
#include "xbase/memo/MemoInternal.h"

namespace xbase {
namespace {

// A record's memo field, the block it points to once the pack is done and the field as it was.
struct Pointer {
  std::uint32_t Record = 0;
  int Field = 0;
  std::int32_t Block = 0;
  std::string Old;
};

std::string PackPath(const WorkAreaRecord& area) { return ForceExtension(area.FileName, "$$$"); }
std::string JournalPath(const WorkAreaRecord& area) { return ForceExtension(area.FileName, "$$J"); }

bool Exists(const std::string& path) {
  struct stat status {};
  return stat(path.c_str(), &status) == 0;
}

// Removes the temporary file unless the pack put it in place or a journal still needs it.
class TemporaryFile {
 public:
  explicit TemporaryFile(std::string path) : path_(std::move(path)) {}
  ~TemporaryFile() {
    file.Close();
    if (!path_.empty()) std::remove(path_.c_str());
  }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;
  const std::string& Path() const { return path_; }
  void Keep() { path_.clear(); }

  MemoFileIo file;

 private:
  std::string path_;
};

// A record's field as stored, through the area's read transform when it has one.
std::string StoredField(WorkAreaRecord& area, int field, std::uint32_t record) {
  std::string text;
  if (!area.ReadTransform && !area.WriteTransform) {
    Peek(field, record, text);
    return text;
  }
  GetDbfRecord(area, record);
  const FieldEntry& entry = area.FieldTable[field - 1];
  return std::string(reinterpret_cast<const char*>(&area.RecordBuffer[entry.Offset]), entry.Length);
}

// Writes a record's field, under the table's lock or exclusive use; the peek cache is dropped
// afterwards (DropPeekCache).
void StoreField(WorkAreaRecord& area, std::uint32_t record, int field, const std::string& text) {
  const FieldEntry& entry = area.FieldTable[field - 1];
  if (!area.ReadTransform && !area.WriteTransform) {
    const std::size_t length = std::min<std::size_t>(text.size(), entry.Length);
    const auto written = area.DataFile.WriteAt(RecordOffset(area, record) + entry.Offset, text.data(), length);
    if (written.code != 0 || written.count < length)
      SetError(written.code != 0 ? written.code : 29, area.FileName + " [PackMemofile]");
    return;
  }
  GetDbfRecord(area, record);
  std::copy_n(text.begin(), std::min<std::size_t>(text.size(), entry.Length), area.RecordBuffer.begin() + entry.Offset);
  PutDbfRecord(area, record);
}

// ---- The journal: a line "<record> <field> <the old field in hex>" for each pointer

std::string JournalText(const std::vector<Pointer>& pointers) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  for (const Pointer& pointer : pointers) {
    text += std::to_string(pointer.Record) + ' ' + std::to_string(pointer.Field) + ' ';
    for (const unsigned char c : pointer.Old) {
      text += kDigits[c >> 4];
      text += kDigits[c & 15];
    }
    text += '\n';
  }
  return text;
}

// Writes the journal through to the device; 0 or the failure's code.
std::uint16_t WriteJournal(const std::string& path, const std::string& text) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return platform::os::DosErrorCode(errno, platform::os::IoOperation::kWrite);
  std::uint16_t code = 0;
  for (std::size_t done = 0; done < text.size() && code == 0;) {
    const ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0)
      code = platform::os::DosErrorCode(n < 0 ? errno : ENOSPC, platform::os::IoOperation::kWrite);
    else
      done += static_cast<std::size_t>(n);
  }
  if (code == 0 && fsync(fd) != 0) code = platform::os::DosErrorCode(errno, platform::os::IoOperation::kWrite);
  if (close(fd) != 0 && code == 0) code = platform::os::DosErrorCode(errno, platform::os::IoOperation::kWrite);
  return code;
}

// The journal's pointers of memo fields of records the table has. A line cut short (the
// program died writing the journal, before any pointer was rewritten) is passed over.
std::vector<Pointer> ReadJournal(const WorkAreaRecord& area, const std::string& path) {
  std::vector<Pointer> pointers;
  std::ifstream in(path, std::ios::binary);
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    Pointer pointer;
    std::string hex;
    if (!(words >> pointer.Record >> pointer.Field >> hex) || hex.size() % 2 != 0) continue;
    if (pointer.Record < 1 || pointer.Record > area.RecordCount || pointer.Field < 1 ||
        pointer.Field > area.FieldCount || area.FieldTable[pointer.Field - 1].FieldType != 'M' ||
        hex.size() / 2 != area.FieldTable[pointer.Field - 1].Length)
      continue;
    bool whole = true;
    for (std::size_t i = 0; i < hex.size() && whole; i += 2) {
      unsigned value = 0;
      const auto [end, ec] = std::from_chars(hex.data() + i, hex.data() + i + 2, value, 16);
      whole = ec == std::errc() && end == hex.data() + i + 2;
      pointer.Old += static_cast<char>(value);
    }
    if (whole) pointers.push_back(std::move(pointer));
  }
  return pointers;
}

// Puts the old pointers back; false after reporting a failure.
bool PutBack(WorkAreaRecord& area, const std::vector<Pointer>& pointers) {
  ErrorCode = 0;
  for (const Pointer& pointer : pointers) {
    StoreField(area, pointer.Record, pointer.Field, pointer.Old);
    if (ErrorCode != 0) break;
  }
  DropPeekCache();
  return ErrorCode == 0;
}

// Copies the memo at block into the pack's file, at its end; its new block, 0 for a pointer
// beyond the memo file (reported, and the pack goes on). False after any other failure.
bool PackMemo(memo::MemoArea current, memo::CopyRequest& request, std::int32_t block,
              std::uint32_t record, std::int32_t& packed) {
  packed = 0;
  MemoDescriptor& memo = current.Memo;
  std::uint64_t size = 0;
  if (const std::uint16_t code = request.Dest.Size(size)) {
    ReportMemoError(code, memo.MemoFileName + " [PackMemo]");
    return false;
  }
  // A new dBase III file's final 0x1A is overwritten; otherwise whole blocks, past the header.
  const std::uint64_t offset =
      memo::IsDbase3(memo.Dialect) && size == 513
          ? 512
          : std::max(memo::BlocksFor(size, memo.BlockSize) * memo.BlockSize,
                     memo::FirstDataOffset(memo));
  std::uint64_t memoSize = 0;
  if (const std::uint16_t code = memo::MemoFileSize(memo, memoSize)) {
    ReportMemoError(code, memo.MemoFileName + " [PackMemo]");
    return false;
  }
  const std::uint64_t source =
      memo::BlockOffset(std::llabs(std::int64_t{block}), memo.BlockSize);
  if (source + 1 >= memoSize) {
    ReportMemoError(1003, memo.MemoFileName + " Memo block # " + std::to_string(block) +
                              " Record # " + std::to_string(record) + " [PackMemo]");
    return true;
  }
  if (offset / memo.BlockSize > memo::kMaxBlock) {
    ReportMemoError(1005, memo.MemoFileName + " [PackMemo]");
    return false;
  }
  // The zeros up to the memo's block go with the copy's first write.
  request.PadFrom = size;
  request.PadTag = "PackMemo";
  request.SourceBlock = block;
  request.DestOffset = offset;
  request.DestBlock = static_cast<std::uint32_t>(offset / memo.BlockSize);
  ErrorCode = 0;
  packed = memo::CopyMemoBlocks(request);
  return ErrorCode == 0;
}

// Sets the pack's file's next free block and closes it; false after reporting a failure.
bool FinishPackFile(const MemoDescriptor& memo, MemoFileIo& file) {
  std::uint64_t size = 0;
  std::uint16_t code = file.Size(size);
  // A dBase III file that received no memo keeps its new header (next free block 1).
  if (code == 0 && !(memo::IsDbase3(memo.Dialect) && size == 513)) {
    std::array<std::uint8_t, 4> next{};
    const auto blocks = static_cast<std::uint32_t>(
        std::min<std::uint64_t>(memo::BlocksFor(size, memo.BlockSize), UINT32_MAX));
    if (memo::IsFoxPro(memo.Dialect))
      PutBE32(next.data(), blocks);
    else
      PutLE32(next.data(), blocks);
    const auto written = file.WriteAt(0, next.data(), next.size());
    code = written.count < next.size() ? 29 : file.Sync();
  }
  const std::uint16_t closeCode = file.Close();
  if (code == 0) code = closeCode;
  if (code == 0) return true;
  ReportMemoError(code, memo.MemoFileName + " [PackMemo]");
  return false;
}

}  // namespace

void PackMemofile() {
  const auto current = memo::CurrentMemoArea("PackMemofile");
  if (!current) return;
  ErrorCode = 0;
  WorkAreaRecord& area = current->Area;
  MemoDescriptor& memo = current->Memo;
  if (!area.ExclusiveFlag) {
    SetError(225, memo.MemoFileName + " [PackMemofile]");
    return;
  }
  std::uint64_t memoSize = 0;
  if (const std::uint16_t code = memo::MemoFileSize(memo, memoSize)) {
    SetError(code, memo.MemoFileName + " [PackMemofile]");
    return;
  }
  if (static_cast<std::uint64_t>(DiskSpace(area.FileName)) < memoSize / 1024) {
    SetError(1012, memo.MemoFileName + " [PackMemofile]");
    return;
  }

  if (!memo::EndUnfinishedPack(area)) return;
  TemporaryFile packed(PackPath(area));
  CreateMemoFileForVersion(packed.Path(), memo.Dialect, memo.BlockSize, "PackMemofile");
  if (ErrorCode != 0) return;
  if (const std::uint16_t code = packed.file.Open(packed.Path(), platform::os::ShareMode::kExclusive)) {
    SetError(code, packed.Path() + " [PackMemofile]");
    return;
  }
  memo::CopyRequest request{memo.MemoFile, packed.file};
  request.SourceBlockSize = request.DestBlockSize = memo.BlockSize;
  request.SourceDialect = request.DestDialect = memo.Dialect;
  request.SourceReadTransform = area.ReadTransform;
  request.DestWriteTransform = area.WriteTransform;
  request.NegateResult = memo::IsDbase3(memo.Dialect);
  request.FileName = memo.MemoFileName;

  const std::uint32_t remembered = area.RecNo;
  std::uint16_t reported = 0;  // a pointer beyond the memo file, reported and passed over
  std::vector<Pointer> pointers;
  for (std::uint32_t record = area.RecordCount; record >= 1; --record) {
    for (int field = area.FieldCount; field >= 1; --field) {
      if (area.FieldTable[field - 1].FieldType != 'M') continue;
      const std::string text = StoredField(area, field, record);
      if (ErrorCode != 0) return;
      const std::int32_t block = MemoBlockOfField(text.substr(0, 10));
      if (block == 0) continue;
      std::int32_t moved = 0;
      if (!PackMemo(*current, request, block, record, moved)) return;
      if (ErrorCode != 0) reported = ErrorCode;
      pointers.push_back({record, field, moved, text});
    }
  }
  if (!FinishPackFile(memo, packed.file)) return;

  const std::string journal = JournalPath(area);
  if (const std::uint16_t code = WriteJournal(journal, JournalText(pointers))) {
    std::remove(journal.c_str());
    SetError(code, journal + " [PackMemofile]");
    return;
  }
  // Until the rename a failure puts the old pointers back; where that fails too, journal and
  // new file stay for the next open to do it.
  const auto rollBack = [&](std::uint16_t code, std::string message) {
    if (PutBack(area, pointers))
      std::remove(journal.c_str());
    else
      packed.Keep();
    if (remembered >= 1 && remembered <= area.RecordCount) Go(static_cast<std::int32_t>(remembered));
    SetError(code, message);
  };
  for (const Pointer& pointer : pointers) {
    const FieldEntry& entry = area.FieldTable[pointer.Field - 1];
    StoreField(area, pointer.Record, pointer.Field, MemoFieldText(pointer.Block, entry.Length));
    if (ErrorCode != 0) {
      DropPeekCache();
      return rollBack(ErrorCode, LastErrorMessage);
    }
  }
  DropPeekCache();
  memo.MemoFile.Close();
  if (std::rename(packed.Path().c_str(), memo.MemoFileName.c_str()) != 0) {
    const std::uint16_t code = platform::os::DosErrorCode(errno);
    memo::ReopenMemoFile(area, memo);
    return rollBack(code, memo.MemoFileName + " [PackMemofile]");
  }
  packed.Keep();
  // A journal left behind alone tells of a pack that got through.
  std::remove(journal.c_str());
  if (const std::uint16_t code = memo::ReopenMemoFile(area, memo)) {
    const std::string name = memo.MemoFileName;
    area.MemoDescriptor.reset();
    SetError(code, "Memo file not found: " + name + " [PackMemofile]");
    return;
  }
  // The record in the buffers holds the new pointers too.
  if (remembered >= 1 && remembered <= area.RecordCount) Go(static_cast<std::int32_t>(remembered));
  if (ErrorCode == 0) ErrorCode = reported;
}

namespace memo {

bool EndUnfinishedPack(WorkAreaRecord& area) {
  const std::string journal = JournalPath(area);
  if (!Exists(journal)) return true;
  const std::string packed = PackPath(area);
  if (Exists(packed)) {
    // Cut short before its rename: the old memo file stands, and the old pointers go back.
    const std::vector<Pointer> pointers = ReadJournal(area, journal);
    const bool shared = !area.ExclusiveFlag && NetworkLocking;
    if (shared && !FLock()) {
      SetError(1201, area.FileName + ": a memo pack cut short is to be rolled back [USE]");
      return false;
    }
    const bool back = PutBack(area, pointers);
    if (shared) {
      const std::uint16_t code = ErrorCode;
      const std::string message = LastErrorMessage;
      FUnlock();
      if (!back) SetError(code, message);
    }
    if (!back) return false;
    if (area.RecNo >= 1 && area.RecNo <= area.RecordCount) Go(static_cast<std::int32_t>(area.RecNo));
    if (ErrorCode != 0) return false;
  }
  std::remove(journal.c_str());
  std::remove(packed.c_str());
  return true;
}

}  // namespace memo

}  // namespace xbase
