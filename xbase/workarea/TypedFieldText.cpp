/*
 * Converts field n of the current area's typed record to and from text, chosen by the field's
 * type. SlotOf checks that n lies in 1..FieldCount and pairs the field's slot address with its
 * catalogue entry. Both functions return or change nothing for a bad n or an unknown type.
 */
#include "xbase/workarea/TypedFieldText.h"

#include <charconv>
#include <cstdint>
#include <optional>

#include "xbase/dbf/TypedSlots.h"
#include "xbase/dbf/ovdbflow.h"
#include "xbase/workarea/dbf4.h"

namespace xbase {
namespace {

struct Slot {
  std::uint8_t* address;
  const FieldEntry& field;
};

// Field n's catalogue entry is at index n - 1; n = 0, the deleted flag, is refused here.
std::optional<Slot> SlotOf(int n) {
  if (n < 1 || n > FieldCount()) return std::nullopt;
  return Slot{FieldAddress(n), WorkArea(CurrentWorkArea)->FieldTable[n - 1]};
}

bool HoldsDouble(const FieldEntry& field) {
  return NumberSlotIsDouble(field.FieldType, field.Length, field.Decimals);
}

}  // namespace

std::string TypedFieldText(int n) {
  const auto slot = SlotOf(n);
  if (!slot) return {};
  const std::uint8_t* at = slot->address;
  switch (slot->field.FieldType) {
    case 'C':
    case 'D':
      return GetSlotText(at, TypedSlotSize(slot->field) - 1);
    case 'L':
      // Any nonzero byte reads as "T".
      return at[0] != 0 ? "T" : "F";
    case 'N':
    case 'F':
    case 'M':
      // N, F and M slots hold either a double or an int32, as NumberSlotIsDouble decides from
      // type, length and decimals.
      if (HoldsDouble(slot->field)) {
        char digits[64];
        return std::string(digits, std::to_chars(digits, digits + sizeof digits, GetSlotDouble(at)).ptr);
      }
      return std::to_string(GetSlotInt32(at));
    default:
      return {};
  }
}

void SetTypedFieldText(int n, std::string_view text) {
  const auto slot = SlotOf(n);
  if (!slot) return;
  std::uint8_t* at = slot->address;
  switch (slot->field.FieldType) {
    case 'C':
    case 'D':
      PutSlotText(at, TypedSlotSize(slot->field) - 1, text);
      break;
    case 'L':
      // Only a first character of T, t, Y or y stores 1: "yes" gives 1, "N" or "" gives 0.
      at[0] = !text.empty() && std::string_view("TtYy").find(text[0]) != std::string_view::npos;
      break;
    case 'N':
    case 'F':
    case 'M':
      if (HoldsDouble(slot->field)) {
        double value = 0;
        // A failed parse leaves value at 0, so "abc" or " 12" (a leading blank) stores 0.
        std::from_chars(text.data(), text.data() + text.size(), value);
        PutSlotDouble(at, value);
      } else {
        std::int32_t value = 0;
        std::from_chars(text.data(), text.data() + text.size(), value);
        PutSlotInt32(at, value);
      }
      break;
    default:
      break;
  }
}

}  // namespace xbase
