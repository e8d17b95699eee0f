// The printf conversions of a text, for telling whether a translated string
// may stand in for its original (the system formats several of its strings
// with the arguments the original takes). Used by the resource set when it
// applies a language script.
#pragma once

#include <string>
#include <string_view>

// One token per conversion, in order: its argument position ("2$") when it
// names one, a '*' (with its own position) for each width or precision taken
// from the arguments, then the length modifier and the conversion letter.
// "%%" takes none; a conversion that cannot be read to its end gives "?" and
// its '*'s, since a formatter may still take arguments for it.
std::u16string printf_conversions(std::u16string_view text);
bool same_printf_conversions(std::u16string_view original, std::u16string_view translated);

// Whether a translation may replace its original: an empty one always (it
// empties the string); into an empty or missing original only one without
// conversions; otherwise only one whose conversions are exactly the
// original's. A translation holding %n (which writes through an argument)
// is never taken.
bool translation_fits(std::u16string_view original, std::u16string_view translated);
