#pragma once
// Numbers as table fields store them, in the "C" form whatever DecimalPoint says: an optional
// sign, digits and at most one '.', read also with an exponent after them (as other programs
// may store floats), written without. Scans and expressions read and write such texts at every
// record, so both ways avoid temporary texts and take a quick path for the usual short numbers.

#include <cstddef>
#include <string_view>

namespace xbase {

// The number at the start of a text ([+|-]digits[.digits] or .digits, then optionally E or e,
// a sign and digits), 0 when the text starts with none or its value is beyond a double's
// range; always finite. Blanks in front are not skipped.
double LeadingNumber(std::string_view text);

// The number of a number field's stored text: LeadingNumber of the text without the blanks and
// control characters around it (as AllTrimView cuts them).
double FieldNumber(std::string_view text);

// The text of a number with `decimals` (0 to 255) decimals, into text: the exact value rounded
// to the nearer text, and away from zero when it lies exactly half-way (2.5 gives "3", 0.125
// with 2 decimals "0.13"), as dBase rounds; its length, 0 when it is no finite number below
// 1e300. Never "-0": what rounds to zero has no sign.
std::size_t NumberText(double value, int decimals, char (&text)[600]);

// NumberText of a value that is a whole number of units of its last decimal place (below
// 2^50 of them), right-aligned in the `width` bytes before `end` with blanks before it: true.
// False for other values and for a text wider than width. It is written from its end back:
// the 48 bytes before end are its room whatever width is.
bool AlignedNumberText(double value, int decimals, char* end, std::size_t width);

// Whether LeadingNumber reads the text that NumberText writes for value back as value itself,
// bit for bit: value is a whole number of units of its last decimal place, below 2^50, and the
// double nearest to that decimal (and no -0). False where that is not known cheaply.
bool NumberTextReadsBack(double value, int decimals);

}  // namespace xbase
