// Reading a number from text, as a category link's target is read: decimal
// with optional exponent (E or D), blanks inside the number ignored, "&H" and
// "&O" prefixes, and the type characters "#", "!", "%" and "&". Anything that
// does not start a number reads as 0.
#pragma once

#include <string_view>

namespace quorvel::console {

// The value of the number at the start of `text`. Ends the program through
// fail() with "Overflow" for a value beyond the double range and with
// "Type mismatch" when a "%" or "&" type character follows an unsuitable
// number.
double read_number(std::string_view text);

}  // namespace quorvel::console
