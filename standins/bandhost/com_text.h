// Texts of the browser stand-in's COM calls: UTF-8 and the wide texts and
// BSTRs the interfaces carry, class ids in their braced form, variants as
// the call log writes them.
#pragma once

#include <string>

#include <windows.h>

namespace hb::host {

std::string narrow_text(const OLECHAR* text, int length = -1);
std::u16string wide_text(const std::string& text);
// A new BSTR the caller frees.
BSTR make_bstr(const std::string& text);
// A class id as "{XXXXXXXX-...}", and back; false when the text is none.
std::string braced(REFGUID id);
bool parse_braced(const std::string& text, GUID* id);
// A variant given to a call: "none" for a null pointer, the text of a
// BSTR, a number, or "vt N" for anything else; references are followed.
std::string variant_text(const VARIANT* v);

}  // namespace hb::host
