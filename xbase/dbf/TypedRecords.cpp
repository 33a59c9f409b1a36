// Typed records: the caller's fixed image of a record, scattered from and gathered into the
// raw record buffer. Numbers are read and written in the "C" form whatever the locale.

#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "xbase/core/NumberText.h"
#include "xbase/core/ovcommon.h"
#include "xbase/core/ovutils.h"
#include "xbase/core/timedate.h"
#include "xbase/dbf/TypedSlots.h"
#include "xbase/dbf/ovdbflow.h"

namespace xbase {
namespace {

constexpr std::size_t kDateRoom = 10;

bool HasDecimals(const FieldEntry& field) {
  return (field.FieldType == 'N' || field.FieldType == 'F') && field.Decimals > 0;
}

bool DoubleSlot(const FieldEntry& field) {
  return NumberSlotIsDouble(field.FieldType, field.Length, field.Decimals);
}

// The field's bytes in the record buffer, cut at the buffer's end.
std::string_view FieldText(const DbfTable& area, const FieldEntry& field) {
  const auto& record = area.RecordBuffer;
  const std::size_t start = std::min<std::size_t>(field.Offset, record.size());
  const std::size_t length = std::min<std::size_t>(field.Length, record.size() - start);
  return {reinterpret_cast<const char*>(record.data()) + start, length};
}

char* FieldBytes(DbfTable& area, const FieldEntry& field, std::size_t& length) {
  auto& record = area.RecordBuffer;
  const std::size_t start = std::min<std::size_t>(field.Offset, record.size());
  length = std::min<std::size_t>(field.Length, record.size() - start);
  return reinterpret_cast<char*>(record.data()) + start;
}

inline void StoreField(DbfTable& area, const FieldEntry& field, std::string_view text, char fill) {
  std::size_t length = 0;
  char* bytes = FieldBytes(area, field, length);
  const std::size_t copied = std::min(text.size(), length);
  std::copy_n(text.data(), copied, bytes);
  std::fill(bytes + copied, bytes + length, fill);
}

// ---- Numbers

// A whole text of the form [+|-]digits[.digits] (or .digits), as a finite double.
std::optional<double> WholeNumber(std::string_view text) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty() || text.front() == '+') return std::nullopt;
  double value = 0;
  const auto [end, ec] =
      std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed);
  if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
    return std::nullopt;
  return value;
}

std::int32_t ClampedInt32(double value) {
  constexpr double kMin = std::numeric_limits<std::int32_t>::min();
  constexpr double kMax = std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(std::clamp(std::trunc(value), kMin, kMax));
}

// What a number slot holds for a field text.
double ScatteredNumber(const FieldEntry& field, std::string_view text) {
  const double value = FieldNumber(text);
  return DoubleSlot(field) ? value : ClampedInt32(value);
}

// The field text for a number, field.Length bytes into out: right-aligned with the field's
// decimals, or the field filled with '*' when it is wider than the field or no finite number.
std::string_view FormattedNumber(const FieldEntry& field, double value, char (&out)[255]) {
  const int decimals = HasDecimals(field) ? field.Decimals : 0;
  // The most common numbers are written where they go, at out's end.
  if (AlignedNumberText(value, decimals, std::end(out), field.Length))
    return {std::end(out) - field.Length, field.Length};
  char text[600];  // below 1e300 with up to 255 decimals
  const std::size_t length = NumberText(value, decimals, text);
  if (length == 0 || length > field.Length) {
    std::fill_n(out, field.Length, '*');
  } else {
    const std::size_t pad = field.Length - length;
    std::fill_n(out, pad, ' ');
    std::copy_n(text, length, out + pad);
  }
  return {out, field.Length};
}

// A number text in one form for comparing values: sign, integer digits without leading zeros,
// and decimals without trailing zeros.
std::string CanonicalNumber(std::string_view text) {
  std::string sign;
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
    if (text.front() == '-') sign = "-";
    text.remove_prefix(1);
  }
  const auto point = text.find('.');
  std::string_view whole = text.substr(0, point);
  std::string_view fraction = point == std::string_view::npos ? "" : text.substr(point + 1);
  while (!whole.empty() && whole.front() == '0') whole.remove_prefix(1);
  while (!fraction.empty() && fraction.back() == '0') fraction.remove_suffix(1);
  if (whole.empty() && fraction.empty()) return "0";
  return sign + std::string(whole) + "." + std::string(fraction);
}

// Whether the slot can hold a stored text's value so that gathering it back keeps the value:
// blank texts (blanks or NULs, gathered as 0) and numbers that come back alike; not text that
// is no number (such as a binary block number), integers beyond 32 bits or more digits than a
// double keeps.
bool SlotRepresents(const FieldEntry& field, std::string_view stored) {
  if (stored.find_first_not_of(std::string_view(" \0", 2)) == std::string_view::npos) return true;
  const std::string_view text = AllTrimView(stored);
  if (!WholeNumber(text)) return false;
  char formatted[255];
  const std::string_view back =
      AllTrimView(FormattedNumber(field, ScatteredNumber(field, text), formatted));
  return WholeNumber(back) && CanonicalNumber(back) == CanonicalNumber(text);
}

// Stores the number; with `settles`, true when the slot is, byte for byte, what scattering the
// stored text makes. storedValue, when known, is what the slot of the stored text holds.
bool GatherNumber(DbfTable& area, const FieldEntry& field, double value, bool settles,
                  std::optional<double> storedValue) {
  const std::string_view stored = FieldText(area, field);
  // Memo block 0 is no memo: a blank field, as other programs read it (not block 0, which is
  // the memo file's header).
  const bool noMemo = field.FieldType == 'M' && value == 0;
  char formatted[255];
  const std::string_view text = noMemo ? std::string_view() : FormattedNumber(field, value, formatted);
  const auto readsBack = [&] {
    return settles && (noMemo || (text.front() != '*' &&
                                  NumberTextReadsBack(value, HasDecimals(field) ? field.Decimals : 0)));
  };
  // The text stored already stays, whether or not the slot could hold it (a record gathered
  // again unchanged, as every append of the same values).
  if (!noMemo && text == stored) return readsBack();
  // A value the caller left alone keeps its stored text when the slot could not hold it.
  if (value == (storedValue ? *storedValue : ScatteredNumber(field, stored)) && !SlotRepresents(field, stored))
    return settles && !(value == 0 && std::signbit(value));
  StoreField(area, field, text, ' ');
  return readsBack();
}

// ---- Dates

bool IsBlankDateText(const std::string& text) {
  if (AllTrimView(text).empty()) return true;
  for (const char* picture : {"  /  /  ", "  /  /    ", "  -  -  ", "  -  -    ", "  .  .  ",
                              "  .  .    "}) {
    if (text == picture) return true;
  }
  return false;
}

// YYYYMMDD of a displayed date, or 8 blanks for a blank or invalid one.
std::string StoredDate(std::string_view typed) {
  if (auto stored = ShapedDateToYMD(typed)) return *std::move(stored);
  std::string text(typed);
  if (IsBlankDateText(text) || !IsValidDate(text)) return std::string(8, ' ');
  return DateToYMDString(text);
}

// The displayed text of a stored YYYYMMDD written at text (room for kDateRoom), the blank
// picture for a blank field; its length.
std::size_t DisplayedDate(std::string_view stored, char* text) {
  if (const std::size_t length = YMDToDateText(stored, text)) return length;
  std::string canonical = "  /  /  ";
  if (!AllTrimView(stored).empty() && stored.size() == 8) {
    const std::string_view year = stored.substr(0, 4);
    canonical = std::string(stored.substr(4, 2)) + "/" + std::string(stored.substr(6, 2)) + "/" +
                std::string(SetCenturyFlag ? year : year.substr(2));
  }
  CanonicalToDateText(canonical);
  const std::size_t length = std::min(canonical.size(), kDateRoom);
  std::copy_n(canonical.begin(), length, text);
  return length;
}

// A logical field's stored character means true.
bool IsTrueLetter(char c) { return c == 'T' || c == 't' || c == 'Y' || c == 'y'; }

// Whether two slots of `size` bytes are equal, without a call for these few bytes: in words,
// the last one overlapping the one before it.
inline bool SameSlot(const std::uint8_t* a, const std::uint8_t* b, std::size_t size) {
  const auto word = [](const std::uint8_t* bytes, auto value) {
    std::memcpy(&value, bytes, sizeof value);
    return value;
  };
  if (size >= 8) {
    for (std::size_t at = 0; at + 8 < size; at += 8)
      if (word(a + at, std::uint64_t{}) != word(b + at, std::uint64_t{})) return false;
    return word(a + size - 8, std::uint64_t{}) == word(b + size - 8, std::uint64_t{});
  }
  if (size >= 4)
    return word(a, std::uint32_t{}) == word(b, std::uint32_t{}) &&
           word(a + size - 4, std::uint32_t{}) == word(b + size - 4, std::uint32_t{});
  return size == 0 || (a[0] == b[0] && a[size / 2] == b[size / 2] && a[size - 1] == b[size - 1]);
}

// The number a number slot holds.
inline double SlotNumber(const FieldEntry& field, const std::uint8_t* slot) {
  return DoubleSlot(field) ? GetSlotDouble(slot) : GetSlotInt32(slot);
}

}  // namespace

std::uint32_t TypedRecordSize(const DbfTable& area) {
  std::uint32_t size = 1;
  for (const auto& field : area.FieldTable) size += TypedSlotSize(field);
  return size;
}

TypedLayout LayOutTypedRecord(const DbfTable& area, std::size_t typedSize) {
  TypedLayout layout;
  layout.recordSize = area.RecordBuffer.size();
  layout.typedSize = typedSize;
  std::size_t position = 1;
  for (std::size_t n = 0; n < area.FieldTable.size(); ++n) {
    const FieldEntry& field = area.FieldTable[n];
    const std::size_t size = TypedSlotSize(field);
    if (position + size > typedSize) break;
    const std::string_view text = FieldText(area, field);
    const char* const record = reinterpret_cast<const char*>(area.RecordBuffer.data());
    TypedLayout::Slot slot;
    slot.textStart = static_cast<std::uint32_t>(text.data() - record);
    slot.textLength = static_cast<std::uint32_t>(text.size());
    slot.slotStart = static_cast<std::uint32_t>(position);
    slot.slotSize = static_cast<std::uint16_t>(size);
    slot.field = static_cast<std::uint32_t>(n);
    slot.type = field.FieldType;
    if (size > 0) layout.slots.push_back(slot);
    position += size;
  }
  return layout;
}

namespace {

// ScatterRecord, where source(n, position) names for field n the slot to copy, null to convert
// its text, or the slot itself to leave it.
template <typename Source>
void ScatterFields(const DbfTable& area, const std::span<std::uint8_t> typed, const TypedLayout& layout,
                   const Source& source) {
  if (typed.empty()) return;
  if (layout.recordSize != area.RecordBuffer.size() || layout.typedSize != typed.size()) {
    ScatterFields(area, typed, LayOutTypedRecord(area, typed.size()), source);
    return;
  }
  const char* const record = reinterpret_cast<const char*>(area.RecordBuffer.data());
  typed[0] = layout.recordSize > 0 && record[0] == '*';
  for (const TypedLayout::Slot& field : layout.slots) {
    std::uint8_t* const slot = typed.data() + field.slotStart;
    if (const std::uint8_t* from = source(field.field, field.slotStart)) {
      if (from != slot) std::memcpy(slot, from, field.slotSize);
      continue;
    }
    const std::string_view text(record + field.textStart, field.textLength);
    switch (field.type) {
      case 'C':
        PutSlotText(slot, field.slotSize - 1u, text);
        break;
      case 'D': {
        // Straight into the slot, which has room for every layout: a date field is 8 long
        // (OpenDbf refuses others).
        if (field.slotSize - 1u < kDateRoom) break;
        const std::size_t length = DisplayedDate(text, reinterpret_cast<char*>(slot + 1));
        slot[0] = static_cast<std::uint8_t>(length);
        std::fill(slot + 1 + length, slot + field.slotSize, 0);
        break;
      }
      case 'N': case 'F': case 'M': {
        const FieldEntry& entry = area.FieldTable[field.field];
        if (DoubleSlot(entry))
          PutSlotDouble(slot, ScatteredNumber(entry, text));
        else
          PutSlotInt32(slot, static_cast<std::int32_t>(ScatteredNumber(entry, text)));
        break;
      }
      case 'L':
        *slot = !text.empty() && IsTrueLetter(text.front());
        break;
      default:
        break;
    }
  }
}

constexpr auto kConvertEvery = [](std::size_t, std::size_t) -> const std::uint8_t* { return nullptr; };

}  // namespace

void ScatterRecord(const DbfTable& area, std::span<std::uint8_t> typed) {
  ScatterFields(area, typed, TypedLayout{}, kConvertEvery);
}

void ScatterRecord(const DbfTable& area, std::span<std::uint8_t> typed, const TypedLayout& layout) {
  ScatterFields(area, typed, layout, kConvertEvery);
}

void ScatterRecord(const DbfTable& area, std::span<std::uint8_t> typed, const SettledFields& settled,
                   const ScatteredRecord& before, const TypedLayout& layout) {
  ScatterFields(area, typed, layout, [&](std::size_t n, std::size_t position) -> const std::uint8_t* {
    if (settled.Kept[n]) return typed.data() + position;
    return settled.Repeated[n] ? before.Typed() + position : nullptr;
  });
}

void ScatteredRecord::Gathering(std::span<const std::uint8_t> typed) {
  kept_ = false;
  if (typedSize_ != typed.size()) {
    typedSize_ = typed.size();
    bytes_.clear();
  }
  if (bytes_.size() < 2 * typedSize_) bytes_.resize(2 * typedSize_);
  std::memcpy(bytes_.data() + typedSize_, typed.data(), typedSize_);
}

void ScatteredRecord::Keep(const DbfTable& area, std::span<const std::uint8_t> typed) {
  if (typed.size() != typedSize_) return;
  bytes_.resize(2 * typedSize_ + area.RecordBuffer.size());
  std::memcpy(bytes_.data(), typed.data(), typedSize_);
  std::memcpy(bytes_.data() + 2 * typedSize_, area.RecordBuffer.data(), area.RecordBuffer.size());
  dateCode_ = SetDateCode;
  century_ = SetCenturyFlag;
  window_ = CenturyWindowStart;
  kept_ = true;
}

bool ScatteredRecord::Describes(const DbfTable& area, std::size_t size) const {
  return kept_ && typedSize_ == size && bytes_.size() == 2 * size + area.RecordBuffer.size() &&
         std::memcmp(bytes_.data() + 2 * size, area.RecordBuffer.data(), area.RecordBuffer.size()) == 0 &&
         dateCode_ == SetDateCode && century_ == SetCenturyFlag && window_ == CenturyWindowStart;
}

void GatherRecord(DbfTable& area, std::span<const std::uint8_t> typed, SettledFields* settled,
                  const ScatteredRecord* before) {
  if (settled != nullptr) *settled = {};
  if (typed.empty() || area.RecordBuffer.empty()) return;
  const bool known = before != nullptr && before->Describes(area, typed.size());
  area.RecordBuffer[0] = typed[0] ? '*' : ' ';
  std::size_t position = 1;
  for (const auto& field : area.FieldTable) {
    const std::size_t size = TypedSlotSize(field);
    if (position + size > typed.size()) break;
    const std::uint8_t* slot = typed.data() + position;
    const std::uint8_t* was = known ? before->Typed() + position : nullptr;
    const std::size_t n = static_cast<std::size_t>(&field - area.FieldTable.data());
    if (known) {
      // The text stays: the slot is as it was scattered of it, or as it was gathered into it.
      if (SameSlot(slot, was, size)) {
        if (settled != nullptr) settled->Kept[n] = true;
        position += size;
        continue;
      }
      if (SameSlot(slot, before->Gathered() + position, size)) {
        if (settled != nullptr) settled->Repeated[n] = true;
        position += size;
        continue;
      }
    }
    position += size;
    switch (field.FieldType) {
      case 'C':
        StoreField(area, field, SlotText(slot, size - 1), ' ');
        break;
      case 'D':
        StoreField(area, field, StoredDate(SlotText(slot, std::min(size - 1, kDateRoom))), ' ');
        break;
      case 'N': case 'F': case 'M':
        if (GatherNumber(area, field, SlotNumber(field, slot), settled != nullptr,
                         was != nullptr ? std::optional(SlotNumber(field, was)) : std::nullopt))
          settled->Kept[n] = true;
        break;
      case 'L':
        StoreField(area, field, *slot ? "T" : "F", ' ');
        break;
      default:
        break;
    }
  }
}

}  // namespace xbase
