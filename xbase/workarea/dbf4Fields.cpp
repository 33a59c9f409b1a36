// The field catalogue of the current area and its typed record.

#include <algorithm>

#include "xbase/dbf/ovdbflow.h"
#include "xbase/workarea/dbf4.h"
#include "xbase/workarea/dbf4Internal.h"

namespace xbase {
namespace {

// The entry of field n (1-based), or null with 220 naming the routine.
const FieldEntry* FieldEntryOf(const WorkAreaRecord& area, int n, const char* routine) {
  // Field numbers are 1-based. For example, 0 gives "Invalid field number. [FieldLen(0)]" and a
  // null result.
  if (n >= 1 && n <= area.FieldCount) return &area.FieldTable[n - 1];
  SetError(220, "Invalid field number. [" + std::string(routine) + "(" + std::to_string(n) + ")]");
  return nullptr;
}

}  // namespace

char FieldType(int n) {
  const WorkAreaRecord* area = dbf4::OpenArea("FieldType()");
  const FieldEntry* field = area != nullptr ? FieldEntryOf(*area, n, "FieldType") : nullptr;
  // With no open table or a bad number the result is '\0', and the error has already been stored.
  return field != nullptr ? field->FieldType : '\0';
}

int FieldLen(int n) {
  const WorkAreaRecord* area = dbf4::OpenArea("FieldLen()");
  const FieldEntry* field = area != nullptr ? FieldEntryOf(*area, n, "FieldLen") : nullptr;
  if (field == nullptr) return 0;
  // Date fields report their display width rather than the stored length: 10 with the century
  // shown, 8 without.
  if (field->FieldType == 'D') return SetCenturyFlag ? 10 : 8;
  return field->Length;
}

int FieldDec(int n) {
  const WorkAreaRecord* area = dbf4::OpenArea("FieldDec()");
  const FieldEntry* field = area != nullptr ? FieldEntryOf(*area, n, "FieldDec") : nullptr;
  return field != nullptr ? field->Decimals : 0;
}

std::uint8_t* FieldAddress(int n) {
  WorkAreaRecord* area = dbf4::OpenArea("FieldAddress()");
  if (area == nullptr) return nullptr;
  // Field 0 stands for the whole typed record.
  if (n == 0) return area->TypedBuffer;
  if (FieldEntryOf(*area, n, "FieldAddress") == nullptr) return nullptr;
  // The offset starts at 1, with the first byte of the typed record ahead of the fields, and adds
  // each earlier field's slot size. For example, field 3 after slots of 5 and 8 bytes lies at
  // offset 14.
  std::size_t offset = 1;
  for (int i = 0; i < n - 1; ++i) offset += TypedSlotSize(area->FieldTable[i]);
  return area->TypedBuffer + offset;
}

std::string Field(int n) {
  const WorkAreaRecord* area = dbf4::OpenArea("Field()");
  const FieldEntry* field = area != nullptr ? FieldEntryOf(*area, n, "Field") : nullptr;
  return field != nullptr ? field->Name : std::string();
}

int FieldNo(std::string_view name) {
  const WorkAreaRecord* area = dbf4::OpenArea("FieldNo()");
  if (area == nullptr) return 0;
  // Only the first 10 characters count. Trailing blanks are dropped and ASCII letters are
  // upper-cased before the exact comparison.
  std::string wanted(name.substr(0, 10));
  wanted.erase(wanted.find_last_not_of(' ') + 1);
  for (char& c : wanted)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  const auto& fields = area->FieldTable;
  const auto found = std::find_if(fields.begin(), fields.end(),
                                  [&](const FieldEntry& f) { return f.Name == wanted; });
  // Not found gives 0, the same result as when no table is open.
  return found == fields.end() ? 0 : static_cast<int>(found - fields.begin()) + 1;
}

int FieldCount() {
  const WorkAreaRecord* area = dbf4::OpenArea("FieldCount()");
  return area != nullptr ? area->FieldCount : 0;
}

// Copies the raw record into the typed record. A closed area is skipped without an error.
void ScatterCurrent() {
  if (WorkAreaRecord* area = dbf4::CurrentRecord())
    ScatterRecord(*area, dbf4::TypedRecord(*area), area->TypedSlots);
}

void GatherCurrent() {
  if (WorkAreaRecord* area = dbf4::CurrentRecord()) GatherRecord(*area, dbf4::TypedRecord(*area));
}

void ClearRecord() {
  WorkAreaRecord* area = dbf4::OpenArea("ClearRecord");
  if (area == nullptr) return;
  // The raw record is filled with blanks and then scattered, so the typed record shows the blank
  // record too.
  std::fill(area->RecordBuffer.begin(), area->RecordBuffer.end(), ' ');
  ScatterCurrent();
}

std::string IntToShortStr(std::int64_t n) { return std::to_string(n); }

}  // namespace xbase
