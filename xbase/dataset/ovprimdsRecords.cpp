// TOvDataSet: the record layout of its buffers, the field definitions of the open table, and
// records and field values between the buffers and the work area's typed record.

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/db/DateTime.h"
#include "platform/db/DbErrors.h"
#include "platform/db/FormatSettings.h"
#include "xbase/core/ovcommon.h"
#include "xbase/core/ovutils.h"
#include "xbase/core/timedate.h"
#include "xbase/dataset/ovprimds.h"
#include "xbase/dbf/TypedSlots.h"

namespace xbase {

using platform::db::TDateTime;

namespace {

// Room of a date's text in the typed record.
constexpr std::size_t kDateTextRoom = 10;



// Bytes a field takes in a buffer's record data. A C field of length 10 takes 11 bytes. Any other
// type letter takes 0 bytes, so such a field has no room in the buffer.
std::size_t SlotSize(const TDTField& field) {
  switch (field.Type) {
    case 'C': return field.Length + 1u;
    case 'D': return 8;
    case 'N': case 'F': return NumberSlotIsDouble(field.Type, field.Length, field.Decimals) ? 8 : 4;
    case 'L': return 2;
    case 'M': return 4;
    default: return 0;
  }
}

// The number as it reads back after being written with `decimals` decimals.
double RoundToDecimals(double value, int decimals) {
  // Infinities and NaN come back unchanged. So does a decimals count above 22, the largest power
  // in the table below.
  if (!std::isfinite(value) || decimals > 22) return value;
  static constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                       1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                       1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  // Most values are already the nearest double to a number of `decimals` decimals; they read
  // back unchanged, and need no text.
  const double units = std::round(value * kPowers[decimals]);
  // Below 2^50 the unit count is an exact integer double. Example: 0.12 with 2 decimals gives 12
  // units, and 12/100 == 0.12, so the value is returned as it is.
  if (std::fabs(units) < 0x1p50 && units / kPowers[decimals] == value) return value;
  // "%.*f" of the largest double with 22 decimals needs about 333 characters, which fits here.
  char text[400];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  // Example: 0.123 with 2 decimals gives 12 units, but 12/100 != 0.123, so the value is printed as
  // "0.12" and parsed back to 0.12.
  return std::strtod(text, nullptr);
}

// The typed record's text of a date: the blank picture for none, else the date in the layout
// of SET DATE.
std::string DateText(double days) {
  int year = 0, month = 0, day = 0;
  // A day number of 0, or one that does not decode, gives the blank picture for the current SET
  // DATE code.
  if (days == 0 || !platform::db::DecodeDate(TDateTime{days}, year, month, day))
    return BlankDatePicture(SetDateCode);
  std::string text = RTrimStr(platform::db::DateToStr(TDateTime{days}));
  // A date that decodes but whose text fails IsValidDate is shown to the user as invalid and
  // stored blank.
  if (!IsValidDate(text)) {
    ShowLibText(TextInvalidDate);
    return BlankDatePicture(SetDateCode);
  }
  return text;
}

template <class T>
const T* Held(const TFieldValue& value) {
  // Null when the value holds another alternative.
  return std::get_if<T>(&value);
}

// A double or an i32 as a double. Any other alternative goes to DatabaseError with the field's
// name.
double NumberOf(const TFieldValue& value, const std::string& field) {
  if (const double* number = Held<double>(value)) return *number;
  if (const std::int32_t* integer = Held<std::int32_t>(value)) return *integer;
  platform::db::DatabaseError("Invalid value for field '" + field + "'");
}

}  // namespace

int TOvDataSet::OviGetRecordSize() {
  // recordSize_ is reset to 0 on every open and close, so the layout is computed once per opened
  // table, on first use.
  if (recordSize_ == 0) ComputeRecordLayout();
  return static_cast<int>(recordSize_);
}

void TOvDataSet::ComputeRecordLayout() {
  fieldOffsets_.clear();
  // Byte 0 is the deleted flag, so the first field starts at 1. Example: a C field of length 10
  // then an L field give offsets 1 and 12 and a size of 14.
  std::size_t size = 1;
  for (int n = 1; n <= fieldProps_->Count(); ++n) {
    fieldOffsets_.push_back(size);
    size += SlotSize(fieldProps_->Item(n));
  }
  recordSize_ = size;
}

void TOvDataSet::InternalInitFieldDefs() {
  using namespace platform::db;
  FieldDefs().Clear();
  for (int n = 1; n <= fieldProps_->Count(); ++n) {
    const TDTField& field = fieldProps_->Item(n);
    // Types with no case of their own, C among them, become string fields of the table's length.
    switch (field.Type) {
      case 'D': FieldDefs().Add(field.Name, ftDate); break;
      case 'N': case 'F':
        // The same test SlotSize uses, so a float field always has an 8-byte slot and an integer
        // field a 4-byte one.
        FieldDefs().Add(field.Name, NumberSlotIsDouble(field.Type, field.Length, field.Decimals) ? ftFloat : ftInteger, field.Length);
        break;
      case 'L': FieldDefs().Add(field.Name, ftBoolean); break;
      case 'M':
        if (MemoAsNumber())
          FieldDefs().Add(field.Name, ftInteger, field.Length);
        else
          FieldDefs().Add(field.Name, ftMemo);
        break;
      default: FieldDefs().Add(field.Name, ftString, field.Length); break;
    }
  }
}

platform::db::TFieldClass TOvDataSet::GetFieldClass(platform::db::TFieldType fieldType) {
  switch (fieldType) {
    // Integer, float and date fields get this library's field classes. Every other type falls back
    // to the base dataset's choice.
    case platform::db::ftInteger: return platform::db::NewField<TOvIntegerField>;
    case platform::db::ftFloat: return platform::db::NewField<TOvFloatField>;
    case platform::db::ftDate: return platform::db::NewField<TOvDateField>;
    default: return TOvPrimDataset::GetFieldClass(fieldType);
  }
}

void TOvDataSet::ReadRecordToBuffer(TRecordBuffer buffer) {
  const TDbfFieldProps& props = *fieldProps_;
  // Address(0) is the start of the typed record, and its first byte is the deleted flag.
  const std::uint8_t* record = props.Address(0);
  buffer[0] = record[0];
  for (int n = 1; n <= props.Count(); ++n) {
    const TDTField& field = props.Item(n);
    std::uint8_t* slot = buffer + fieldOffsets_[n - 1];
    const std::uint8_t* typed = record + field.Offset;
    // Text fields first, the most common.
    if (field.Type == 'C') {
      PutSlotText(slot, field.Length, SlotText(typed, field.Length));
      continue;
    }
    switch (field.Type) {
      // The typed record holds the date as up to 10 characters of text. It is turned into a day
      // number here.
      case 'D': PutSlotDouble(slot, DbfDateToDateTime(SlotText(typed, kDateTextRoom), true).Days); break;
      case 'N': case 'F':
        if (NumberSlotIsDouble(field.Type, field.Length, field.Decimals))
          PutSlotDouble(slot, RoundToDecimals(GetSlotDouble(typed), field.Decimals));
        else
          std::memcpy(slot, typed, 4);
        break;
      case 'M': std::memcpy(slot, typed, 4); break;
      case 'L':
        slot[0] = typed[0];
        // The second byte of an L slot is always zeroed.
        slot[1] = 0;
        break;
      default: break;
    }
  }
}

void TOvDataSet::WriteBufferToRecord(TRecordBuffer buffer, int field) {
  const TDbfFieldProps& props = *fieldProps_;
  *props.Address(0) = buffer[0];
  // Field -1 writes fields 1 through Count. Field n writes that one field. The deleted flag is
  // copied in either case.
  const int first = field < 0 ? 1 : field;
  const int last = field < 0 ? props.Count() : field;
  for (int n = first; n <= last; ++n) {
    const TDTField& entry = props.Item(n);
    const std::uint8_t* slot = buffer + fieldOffsets_[n - 1];
    std::uint8_t* typed = props.Address(n);
    switch (entry.Type) {
      case 'C': PutSlotText(typed, entry.Length, SlotText(slot, entry.Length)); break;
      // A day number of 0 becomes the blank date picture. See DateText.
      case 'D': PutSlotText(typed, kDateTextRoom, DateText(GetSlotDouble(slot))); break;
      case 'N': case 'F': std::memcpy(typed, slot, NumberSlotIsDouble(entry.Type, entry.Length, entry.Decimals) ? 8 : 4); break;
      case 'M': std::memcpy(typed, slot, 4); break;
      // Any nonzero byte is stored as 1.
      case 'L': typed[0] = slot[0] != 0; break;
      default: break;
    }
  }
}

TOvDataSet::TFieldSlot TOvDataSet::FieldSlot(int n) const {
  const TRecordBuffer buffer = FieldBuffer();
  // An empty slot (type 0, null bytes) comes back when there is no field buffer, no open table, or
  // n is outside 1..Count.
  if (buffer == nullptr || !fieldProps_ || n < 1 || n > fieldProps_->Count()) return {};
  const TDTField& field = fieldProps_->Item(n);
  return {field.Type, field.Length, buffer + fieldOffsets_[n - 1]};
}

TFieldValue TOvDataSet::GetFieldValue(int n, TRecordBuffer buffer) const {
  const TDTField& field = fieldProps_->Item(n);
  const std::uint8_t* slot = buffer + fieldOffsets_[n - 1];
  switch (field.Type) {
    case 'C': {
      std::string_view text = SlotText(slot, field.Length);
      // Trailing blanks are trimmed. For an all-blank field find_last_not_of gives npos, npos+1
      // wraps to 0, and the whole text is removed, leaving "".
      text.remove_suffix(text.size() - (text.find_last_not_of(' ') + 1));
      return std::string(text);
    }
    case 'D': {
      const double days = GetSlotDouble(slot);
      // A day number of 0 is a blank date and reads as no value.
      if (days == 0) return std::monostate{};
      return TDateTime{days};
    }
    case 'N': case 'F':
      if (NumberSlotIsDouble(field.Type, field.Length, field.Decimals)) return GetSlotDouble(slot);
      return GetSlotInt32(slot);
    case 'M': return GetSlotInt32(slot);
    case 'L': return slot[0] != 0;
    default: return std::monostate{};
  }
}

void TOvDataSet::SetFieldValue(int n, TRecordBuffer buffer, const TFieldValue& data) {
  const TDTField& field = fieldProps_->Item(n);
  std::uint8_t* slot = buffer + fieldOffsets_[n - 1];
  // An empty value zeroes the whole slot. For a date that means day 0, which is blank.
  if (std::holds_alternative<std::monostate>(data)) {
    std::memset(slot, 0, SlotSize(field));
  } else {
    switch (field.Type) {
      case 'C': {
        const std::string* text = Held<std::string>(data);
        if (text == nullptr) platform::db::DatabaseError("Invalid value for field '" + field.Name + "'");
        PutSlotText(slot, field.Length, *text);
        break;
      }
      case 'D': {
        const TDateTime* date = Held<TDateTime>(data);
        // A date field also takes a plain number as a day number.
        PutSlotDouble(slot, date != nullptr ? date->Days : NumberOf(data, field.Name));
        break;
      }
      case 'N': case 'F': case 'M':
        // Integer slots take an i32 as it is and round other numbers with lround: 2.5 becomes 3.
        if (NumberSlotIsDouble(field.Type, field.Length, field.Decimals))
          PutSlotDouble(slot, NumberOf(data, field.Name));
        else if (const std::int32_t* integer = Held<std::int32_t>(data))
          PutSlotInt32(slot, *integer);
        else
          PutSlotInt32(slot, static_cast<std::int32_t>(std::lround(NumberOf(data, field.Name))));
        break;
      case 'L': {
        const bool* logical = Held<bool>(data);
        if (logical == nullptr) platform::db::DatabaseError("Invalid value for field '" + field.Name + "'");
        slot[0] = *logical;
        slot[1] = 0;
        break;
      }
      default: break;
    }
  }
  // The new value goes into the typed record at once, so the exchange buffer stays in step with
  // the dataset.
  WriteBufferToRecord(buffer, n);
}

int TOvDataSet::OviGetFieldData(const TField& field, TRecordBuffer buffer, bool& isBlank, TFieldValue* data) {
  const int n = field.FieldNo();
  // Only a D field with day number 0 counts as blank. Every other field reads as not blank.
  isBlank = fieldProps_->Type(n) == 'D' && GetSlotDouble(buffer + fieldOffsets_[n - 1]) == 0;
  // A null data pointer asks only for isBlank.
  if (data != nullptr) *data = GetFieldValue(n, buffer);
  return 0;
}

int TOvDataSet::OviSetFieldData(const TField& field, TRecordBuffer buffer, const TFieldValue& data) {
  // This always answers 0. A value of the wrong kind goes to DatabaseError inside SetFieldValue
  // instead.
  SetFieldValue(field.FieldNo(), buffer, data);
  return 0;
}

}  // namespace xbase
