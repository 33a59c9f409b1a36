// TOvCDataSet: the record API.

#include "xbase/dataset/uovcds.h"

#include <cstring>

#include "platform/db/DbErrors.h"
#include "xbase/core/ovcommon.h"
#include "xbase/core/ovutils.h"
#include "xbase/core/timedate.h"
#include "xbase/dbf/TypedSlots.h"
#include "xbase/workarea/dbf4.h"

namespace xbase {

using namespace platform::db;

TOvCDataSet::TOvCDataSet(TComponentState state) : TOvDataSet(state) {}

bool TOvCDataSet::InEditState() const {
  return State() == dsEdit || State() == dsInsert || State() == dsSetKey;
}

void TOvCDataSet::CheckWritable() {
  if (readOnly_) DatabaseError("Cannot modify a read-only dataset");
}

// ---- Properties

void TOvCDataSet::SetDbfFileName(const std::string& name) {
  // While the component is loading, the dataset is neither closed nor reopened, and only the name
  // is stored. wasActive is taken before Close so that an open dataset is reopened under the new
  // name.
  const bool loading = ComponentState().Loading;
  const bool wasActive = Active();
  if (!loading) Close();
  std::string trimmed = AllTrim(name);
  // For example, " orders " becomes "orders" and then gets the DBF default extension, while
  // "orders." keeps its trailing dot.
  if (!trimmed.empty() && trimmed.back() != '.') trimmed = DefaultExtension(trimmed, "DBF");
  dbfFileName_ = trimmed;
  if (!loading && wasActive) Open();
}

void TOvCDataSet::SetHideDeletedRecs(bool hide) {
  // Setting the value it already has does nothing, so no resync takes place.
  if (hide == hideDeletedRecs_) return;
  hideDeletedRecs_ = hide;
  // On a closed dataset or at design time only the flag is stored; the work area picks it up
  // later.
  if (!Active() || DesignState()) return;
  // The table is first moved to the record the dataset shows, so the reread after SetIgnoreDel
  // starts from that record.
  UpdateCursorPos();
  if (!SelectWorkArea("HideDeletedRecs")) return;
  SetIgnoreDel(hide);
  RereadCurrent();
  ResyncAfterDirectOp();
}

// ---- Direct operations

void TOvCDataSet::AppendRec() { WriteTypedRecord("AppendRec", xbase::Append); }

void TOvCDataSet::ReplaceRec() { WriteTypedRecord("ReplaceRec", xbase::Replace); }

void TOvCDataSet::WriteTypedRecord(const char* operation, void (*write)()) {
  CheckWritable();
  if (!SelectWorkArea(operation)) return;
  // The values set since ClearRecord are in the buffer; a read of the table since may have
  // overwritten them in the typed record.
  if (InEditState()) WriteBufferToRecord(ActiveBuffer(), -1);
  // The write goes to the table's current record or a new last one, and the buffers are then read
  // again from the table.
  write();
  RereadCurrent();
  ResyncAfterDirectOp();
}

void TOvCDataSet::DeleteRec() {
  CheckWritable();
  if (!SelectWorkArea("DeleteRec")) return;
  // DeleteRec marks the table's current record, so the table is first moved to the record the
  // dataset shows.
  UpdateCursorPos();
  xbase::DeleteRec();
  RereadCurrent();
  ResyncAfterDirectOp();
}

void TOvCDataSet::ClearRecord() {
  if (!SelectWorkArea("ClearRecord")) return;
  // SetState enters edit without Edit, so nothing is posted later. directEdit_ is set after
  // SetState because a deUpdateState event clears it in DataEvent.
  if (!InEditState()) SetState(dsEdit);
  directEdit_ = true;
  WriteBufferToRecord(ActiveBuffer(), -1);
  xbase::ClearRecord();
  // The blank typed record is copied back into the active buffer, so the field values the dataset
  // shows are the cleared ones.
  ReadRecordToBuffer(ActiveBuffer());
  if (!ControlsDisabled()) {
    DataEvent(deLayoutChange);
    SetModified(true);
  }
}

void TOvCDataSet::ResyncAfterDirectOp() {
  // While a library error is pending, the buffers and the state stay as they were.
  if (PendingError != 0) return;
  ResyncBuffers(IsEmptyDbf());
}

void TOvCDataSet::ResyncBuffers(bool empty) {
  // Browse is entered directly, so an open edit is left unposted.
  if (InEditState()) SetState(dsBrowse);
  if (empty) {
    // An empty table shows a zeroed buffer, with both cracks set.
    std::memset(ActiveBuffer(), 0, RecordBufferSize());
    SetCracks(true, true);
    Resync(0);
  } else {
    SetCracks(false, false);
    Resync(rmExact);
  }
  DoAfterScroll();
}

void TOvCDataSet::ResyncAfterFind() {
  // A seek that ends past the last record shows the last record instead.
  if (dEOF()) {
    Last();
    return;
  }
  if (PendingError != 0) return;
  // The seek has just read the record: the buffers take it as it is.
  TakeRecordAsRead();
  // Reset clears TakeRecordAsRead when the scope ends, even if ResyncBuffers throws.
  struct Reset {
    TOvCDataSet& dataSet;
    ~Reset() { dataSet.TakeRecordAsRead(false); }
  } reset{*this};
  // A table that stands on a record is not empty.
  ResyncBuffers(false);
}

void TOvCDataSet::CheckBrowseMode() {
  // A direct edit still open at a move is cancelled before the base class would post it.
  if (directEdit_ && InEditState()) Cancel();
  TOvDataSet::CheckBrowseMode();
}

void TOvCDataSet::DataEvent(TDataEvent event, const TField* field) {
  if (event == deUpdateState) directEdit_ = false;
  TOvDataSet::DataEvent(event, field);
}

// ---- Fields and moves

std::string TOvCDataSet::Field(int n) {
  if (!SelectWorkArea("Field")) return {};
  // Names longer than 10 characters are cut to 10, the same limit NamedField applies.
  return xbase::Field(n).substr(0, 10);
}

int TOvCDataSet::FieldCount() {
  if (!SelectWorkArea("FieldCount")) return 0;
  return xbase::FieldCount();
}

void TOvCDataSet::Skip(int n) {
  if (n != 0) {
    MoveBy(n);
    return;
  }
  if (!SelectWorkArea("Skip")) return;
  // Skip(0) rereads the current record, picking up what other programs have written to it.
  xbase::Skip(0);
  ResyncAfterDirectOp();
}

std::string TOvCDataSet::FieldText(const std::string& name) { return FieldText(NamedField(name)); }

std::string TOvCDataSet::FieldText(TField& field) {
  switch (field.DataType()) {
    case ftInteger:
    // For example, "12.5" in a field of size 8 gives "    12.5".
    case ftFloat: return PadLeft(field.AsString(), field.Size());
    case ftBoolean: return field.AsBoolean() ? "T" : "F";
    case ftDate: {
      std::string text = field.AsString();
      // A date whose text is neither 8 nor 10 characters long, such as an empty one, shows as the
      // blank picture for SetDateCode.
      if (text.size() != 8 && text.size() != 10) text = BlankDatePicture(SetDateCode);
      return text;
    }
    case ftMemo: return field.AsString();
    default: return PadRight(field.AsString(), field.Size());
  }
}

bool TOvCDataSet::GetFieldAsBoolean(const std::string& name) { return NamedField(name).AsBoolean(); }

TField& TOvCDataSet::NumberedField(int n) {
  const TDbfFieldProps* props = FieldProps();
  // Field numbers run from 1 to the field count; anything else raises an error.
  if (props == nullptr || n < 1 || n > props->Count())
    DatabaseError("Field number " + std::to_string(n) + " not found");
  return NamedField(props->Item(n).Name);
}

std::string TOvCDataSet::TrimmedFieldText(int n) {
  const TFieldSlot slot = FieldSlot(n);
  if (slot.Type == 'C') {
    std::string_view text = SlotText(slot.Bytes, static_cast<std::size_t>(slot.Length));
    // Blank fields are common: their blanks go eight at a time.
    while (text.size() >= 8 && std::memcmp(text.data() + text.size() - 8, "        ", 8) == 0) text.remove_suffix(8);
    while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ') text.remove_suffix(1);
    return std::string(text);
  }
  // Unless memos are read as numbers, memo block 0 means no memo and gives "".
  if (slot.Type == 'M' && !MemoAsNumber() && GetSlotInt32(slot.Bytes) == 0) return {};
  return RTrimStr(FieldText(NumberedField(n)));
}

bool TOvCDataSet::GetFieldAsBoolean(int n) {
  const TFieldSlot slot = FieldSlot(n);
  if (slot.Type == 'L') return slot.Bytes[0] != 0;
  return NumberedField(n).AsBoolean();
}

void TOvCDataSet::SetFieldAsString(const std::string& name, const std::string& value) {
  if (!InEditState()) Edit();
  NamedField(name).SetAsString(value);
}

void TOvCDataSet::SetFieldAsBoolean(const std::string& name, bool value) {
  if (!InEditState()) Edit();
  NamedField(name).SetAsBoolean(value);
}

std::string TOvCDataSet::PadLeft(const std::string& s, int width) {
  // A negative width counts as 0. For example, PadLeft("abc", 5) gives "  abc", while a longer s
  // is returned whole.
  return s.size() >= static_cast<std::size_t>(std::max(width, 0)) ? s
                                                                  : std::string(width - s.size(), ' ') + s;
}

std::string TOvCDataSet::PadRight(const std::string& s, int width) {
  return s.size() >= static_cast<std::size_t>(std::max(width, 0)) ? s
                                                                  : s + std::string(width - s.size(), ' ');
}

}  // namespace xbase
