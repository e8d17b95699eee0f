// The printf conversions of a text, for telling whether a translated string
// takes the same arguments as the original (the system formats several of
// its strings).
#pragma once

#include <string>
#include <string_view>

// One token per argument-taking piece of each conversion, in order ('*' for
// a width or precision taken from the arguments, then the length modifier
// and the conversion letter); "%%" and broken conversions take none.
std::u16string printf_conversions(std::u16string_view text);
bool same_printf_conversions(std::u16string_view original, std::u16string_view translated);
