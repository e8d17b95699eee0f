// Text helpers of the engine: case folding for names and text compares,
// UTF-8 and UTF-16 conversion for the driver and the messages.
#pragma once

#include <string>
#include <string_view>

namespace hb::script {

char16_t lower_char(char16_t c);
char16_t upper_char(char16_t c);
std::u16string lower(std::u16string_view s);
std::u16string upper(std::u16string_view s);
// Compares without case (the text compare of StrComp, InStr, Replace).
int compare_text(std::u16string_view a, std::u16string_view b);
bool equal_text(std::u16string_view a, std::u16string_view b);

std::u16string widen(std::string_view utf8);
std::string narrow(std::u16string_view utf16);
std::u16string ascii(std::string_view s);

}  // namespace hb::script
