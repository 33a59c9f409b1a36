// Work areas: selection, opening (Use) and closing.

#include <algorithm>

#include "xbase/core/ovutils.h"
#include "xbase/dbf/ovdbflow.h"
#include "xbase/workarea/dbf4.h"
#include "xbase/workarea/dbf4Internal.h"

namespace xbase {

// One slot per work area, holding area n at index n - 1; an empty pointer means the area is
// closed.
std::array<std::unique_ptr<WorkAreaRecord>, WorkAreaCount> WorkAreaTable;
std::uint16_t SharedOpenMode = OpenModeShared;
// The value 65535 means no override. Any smaller value makes Use take its low byte as the open
// mode, after every other rule has been applied.
std::uint16_t OpenModeOverride = 65535;
bool AnsiTables = false;
// Use copies both transforms into each area it opens. UseWithMode sets them for a single call and
// clears them again afterwards.
RecordTransform PendingWriteTransform;
RecordTransform PendingReadTransform;

namespace {

// Set by Dbf4Init and cleared by Dbf4Done, so that a second Dbf4Done does nothing.
bool dbf4Started = false;

constexpr std::size_t kMaxAliasLength = 64;

// Area 0 and numbers above WorkAreaCount give null. For example, n = 1 gives &WorkAreaTable[0].
std::unique_ptr<WorkAreaRecord>* Slot(unsigned n) {
  return n >= 1 && n <= WorkAreaCount ? &WorkAreaTable[n - 1] : nullptr;
}

// For example, name "X", buffer "<@Buffer>" and size 10 give "[USE(X,<@Buffer>,10)]".
std::string UseTag(const std::string& name, const std::string& buffer, std::uint32_t size) {
  return "[USE(" + name + "," + buffer + "," + std::to_string(size) + ")]";
}

}  // namespace

namespace dbf4 {

// Always returns null, so OpenArea can hand this result straight back after error 215 has been
// stored.
WorkAreaRecord* NoOpenArea(std::string_view routine) {
  CheckAreaOpen(routine);
  return nullptr;
}

// The span covers whichever buffer Use installed, either the caller's or the area's own.
std::span<std::uint8_t> TypedRecord(WorkAreaRecord& area) {
  return {area.TypedBuffer, area.TypedBufferSize};
}

}  // namespace dbf4

void Select(std::uint8_t n) {
  ErrorCode = 0;
  // A refused number leaves CurrentWorkArea unchanged.
  if (n > CallerWorkAreas) {
    SetError(220, "Invalid workarea selected = [Select(" + std::to_string(n) + ")]");
    return;
  }
  // Area 0 selects the lowest-numbered closed area. Any other valid number is selected whether or
  // not a table is open in it.
  if (n == 0) {
    for (std::uint8_t free = 1; free <= CallerWorkAreas; ++free) {
      if (WorkArea(free) == nullptr) {
        CurrentWorkArea = free;
        return;
      }
    }
    SetError(220, "No free workarea available [Select(0)]");
    return;
  }
  CurrentWorkArea = n;
}

std::uint8_t CurrentArea() { return CurrentWorkArea; }

// The sense is inverted: the result is true when no table is open, after error 215 has been
// stored.
bool CheckAreaOpen(std::string_view routine) {
  if (dbf4::CurrentRecord() != nullptr) return false;
  SetError(215, "No database in use [" + std::string(routine) + "]  WorkArea = " +
                    std::to_string(CurrentWorkArea));
  return true;
}

std::string CurrentTableName() {
  const WorkAreaRecord* area = dbf4::CurrentRecord();
  return area != nullptr ? area->FileName : std::string();
}

std::string AliasOfCurrent() {
  const WorkAreaRecord* area = dbf4::CurrentRecord();
  return area != nullptr ? area->Alias : std::string();
}

void Use(const std::string& name, void* buffer, std::uint16_t size) {
  ErrorCode = 0;
  // Area 0 names no area: nothing may be opened "there".
  auto* slot = Slot(CurrentWorkArea);
  if (slot == nullptr) {
    SetError(215, "No database in use [USE]  WorkArea = " + std::to_string(CurrentWorkArea));
    return;
  }
  // Whatever was open in this area is closed first, so it stays closed even when the new open
  // fails below.
  CloseArea();

  // The appended blank lets an option word at the very end still match a pattern that ends in a
  // blank, such as " ALIAS ".
  std::string text = AllTrim(name) + " ";
  std::string upper = UpperStr(text);
  if (upper.find("LINKED LIST") != std::string::npos ||
      upper.find("VIRTUAL FILE") != std::string::npos) {
    // No virtual-file manager exists.
    if (buffer == nullptr)
      SetError(220, "NIL buffer pointer [USE(" + name + ",Nil," + std::to_string(size) + ")]");
    else
      SetError(1101, UseTag(name, "<@Buffer>", size));
    return;
  }
  // The buffer and its size go together: both are given or neither is. For example, a null buffer
  // with size 20 is refused.
  if ((buffer == nullptr) != (size == 0)) {
    SetError(220, "Buffer is NIL or size is zero, attempting to open " + name + " [USE]");
    return;
  }

  const bool exclusiveOption = CutOptionWord(text, " EXCLUSIVE");
  // The upper-case copy is rebuilt after EXCLUSIVE has been cut out, so that positions found in it
  // still line up with text for the erase below.
  upper = UpperStr(text);
  std::string alias;
  if (const auto at = upper.find(" ALIAS "); at != std::string::npos) {
    // 7 is the length of " ALIAS ". The alias comes from the upper-case copy, so it is always
    // upper case.
    const std::string after = AllTrim(std::string_view(upper).substr(at + 7));
    // The alias ends at the first blank. When there is no blank, find returns npos and the cap of
    // 64 applies.
    alias = after.substr(0, std::min(after.find(' '), kMaxAliasLength));
    // Cutting text at the clause leaves only the file name in it.
    text.erase(at);
  }
  const std::string fileName = FullPathName(AllTrim(text));
  if (alias.empty()) alias = UpperStr(BaseNameOf(fileName)).substr(0, kMaxAliasLength);

  bool exclusive = exclusiveOption || SharedOpenMode == OpenModeExclusive;
  std::uint16_t mode = exclusive ? OpenModeExclusive : SharedOpenMode;
  // Without network locking every open is exclusive, whatever was asked for.
  if (!NetworkLocking) {
    mode = OpenModeExclusive;
    exclusive = true;
  }
  if (OpenModeOverride < 65535) mode = OpenModeOverride & 0xFF;

  auto area = std::make_unique<WorkAreaRecord>();
  area->FileName = DefaultExtension(fileName, "DBF");
  area->OpenMode = mode;
  area->OemTranslate = !AnsiTables;
  area->WriteTransform = PendingWriteTransform;
  area->ReadTransform = PendingReadTransform;
  // On failure the new record is dropped and the slot stays empty, since it was emptied above.
  OpenDbf(*area);
  if (ErrorCode != 0) return;

  area->Alias = alias;
  area->ShortName = FileNameOf(area->FileName);
  area->ExclusiveFlag = exclusive;
  const std::string tableName = area->FileName;
  const std::uint32_t typedSize = TypedRecordSize(*area);
  *slot = std::move(area);
  WorkAreaRecord& opened = **slot;

  // TypedBufferSize holds only 16 bits. A caller's buffer must match the typed size exactly: for
  // example, a typed record of 120 bytes with a buffer of 100 gives error 266.
  if (typedSize > 0xFFFF || (buffer != nullptr && size != typedSize)) {
    CloseArea();
    SetError(266, "Database record/buffer size mismatch: " + tableName + " [USE()]\n\rRecord Size=" +
                      std::to_string(typedSize) + ", Buffer Size=" + std::to_string(size));
    return;
  }
  // Without a caller buffer the area allocates and owns a zero-filled one of the typed size.
  if (buffer == nullptr) {
    opened.OwnTypedBuffer.assign(typedSize, 0);
    opened.OwnsTypedBuffer = true;
    buffer = opened.OwnTypedBuffer.data();
  }
  opened.TypedBuffer = static_cast<std::uint8_t*>(buffer);
  opened.TypedBufferSize = static_cast<std::uint16_t>(typedSize);
  opened.TypedSlots = LayOutTypedRecord(opened, typedSize);

  // The alias is checked only once the table is open, against every other open area of the caller,
  // and a clash closes this table again.
  for (std::uint8_t other = 1; other <= CallerWorkAreas; ++other) {
    const WorkAreaRecord* area2 = WorkArea(other);
    if (other != CurrentWorkArea && area2 != nullptr && area2->Alias == opened.Alias) {
      CloseArea();
      SetError(220, "Alias name \"" + alias + "\" already in use. [USE]");
      return;
    }
  }

  // An empty table gets a zeroed typed record, a blank record and both BOF and EOF. Otherwise
  // GoTop reads the first visible record.
  if (opened.RecordCount == 0) {
    std::fill_n(opened.TypedBuffer, opened.TypedBufferSize, 0);
    ClearRecord();
    opened.BofFlag = opened.EofFlag = true;
  } else {
    GoTop();
  }
  opened.SwapBuffer.assign(opened.TypedBufferSize, 0);

  if (opened.HasMemo && MemoHookTable.OpenMemo) {
    std::uint16_t code = 0;
    {
      // The memo store's own report is replaced by the one below.
      ImmediateErrorsScope quiet(false);
      MemoHookTable.OpenMemo(StripExtension(tableName));
      // The code is read inside the scope, before the quiet setting ends.
      code = ErrorCode;
    }
    // A memo store that fails to open closes the table as well.
    if (code != 0) {
      CloseArea();
      SetError(code, "Problem opening memo file " + UseTag(name, "<@Buffer>", size));
    }
  }
}

void UseWithMode(const std::string& name, void* buffer, std::uint16_t size,
                 RecordTransform writeTransform, RecordTransform readTransform) {
  PendingWriteTransform = std::move(writeTransform);
  PendingReadTransform = std::move(readTransform);
  // The destructor clears both transforms on every way out of Use, so a later plain Use does not
  // inherit them.
  struct ClearPending {
    ~ClearPending() {
      PendingWriteTransform = nullptr;
      PendingReadTransform = nullptr;
    }
  } clear;
  Use(name, buffer, size);
}

void CloseArea() {
  auto* slot = Slot(CurrentWorkArea);
  // A closed area or an invalid area number is a silent no-op that leaves ErrorCode alone.
  if (slot == nullptr || *slot == nullptr) return;
  WorkAreaRecord& area = **slot;
  // The slot is emptied on every way out, also when a step below reports an error.
  struct EmptySlot {
    std::unique_ptr<WorkAreaRecord>& slot;
    ~EmptySlot() { slot.reset(); }
  } emptySlot{*slot};

  // Every step runs; the first failure is the close's result, so that a header that could not
  // be written is told.
  ErrorCode = 0;
  FirstError failure;
  // Every order goes, also when the controlling slot was closed before the others.
  if (IndexingEnabled && IndexHookTable.CloseAll) IndexHookTable.CloseAll();
  failure.Note();
  RefreshRecCount(area);
  // Any record, append or file lock this area holds is released before the append byte is taken
  // for the header.
  Unlock();
  // No other program may append between the count read from the file and the header written
  // with it; one try, as for any lock. One that holds the append lock may be writing its record
  // where the end byte would go: the end byte is then left to it.
  if (dbf4::LocksReachFile(area) && !LockWithRetry(area.DataFile.Descriptor(), LockBase + 1, 1) &&
      area.State == AreaAppended)
    area.State = AreaChanged;
  area.SwapBuffer.clear();
  if (area.HasMemo && MemoHookTable.CloseMemo) MemoHookTable.CloseMemo();
  failure.Note();
  // A read cache that holds this table is dropped by alias before the area goes.
  dbf4::DropPeekCacheOf(area.Alias);
  // Compiled filter and WHILE expressions are freed only when the expression engine has provided a
  // Free hook.
  if (ExprHookTable.Free) {
    if (area.FilterExpr != nullptr) ExprHookTable.Free(area.FilterExpr);
    if (area.WhileExpr != nullptr) ExprHookTable.Free(area.WhileExpr);
  }
  // CloseDbf runs last. The slot is emptied only afterwards, by EmptySlot's destructor.
  CloseDbf(area);
}

void CloseAll() {
  ErrorCode = 0;
  // Each area from 1 to CallerWorkAreas is visited, and area 1 is selected at the end.
  for (std::uint8_t n = 1; n <= CallerWorkAreas; ++n) {
    CurrentWorkArea = n;
    CloseArea();
  }
  CurrentWorkArea = 1;
}

void Dbf4Init() {
  // Areas left open by an earlier run of the tests are dropped without writing anything.
  for (auto& slot : WorkAreaTable) slot.reset();
  SharedOpenMode = OpenModeShared;
  OpenModeOverride = 65535;
  AnsiTables = false;
  PendingWriteTransform = nullptr;
  PendingReadTransform = nullptr;
  MemoHookTable = {};
  IndexOnReplace = true;
  dbf4::ResetNavigation();
  dbf4::ResetLocate();
  dbf4::ResetLocks();
  dbf4::ResetPeekCache();
  // The fatal-exit handler closes every slot, from WorkAreaCount down to 1, including areas above
  // CallerWorkAreas.
  FatalExit.CloseAllAreas = [] {
    for (std::uint8_t n = WorkAreaCount; n >= 1; --n) {
      CurrentWorkArea = n;
      CloseArea();
    }
  };
  dbf4Started = true;
}

void Dbf4Done() {
  if (!dbf4Started) return;
  // Areas 34 and 35 are closed by number before CloseAll walks the caller's areas.
  for (std::uint8_t n : {std::uint8_t{34}, std::uint8_t{35}}) {
    CurrentWorkArea = n;
    CloseArea();
  }
  CloseAll();
  dbf4Started = false;
}

}  // namespace xbase
