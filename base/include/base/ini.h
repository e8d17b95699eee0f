// .ini helpers with the system's conventions: booleans that keep their
// spelling, sections as name/value lists, per-section version stamps,
// comma-separated child lists. Every function takes the file as a full path.
#pragma once

#include <vector>

#include <windows.h>

#include "base/list.h"
#include "base/string.h"

class ini_value {
 public:
  virtual ~ini_value() = default;
  _string name;
  _string value;
};

// Release function of ini_value lists: deletes the element (null accepted).
void ini_value_row_free_func(void* row);
using ini_value_list = _list_t<ini_value*, ini_value_row_free_func>;
using string_list = _list_t<_string>;

// "IniSectionVer" = "%d, %08X": a version and a stamp whose meaning is the
// callers'.
struct ini_section_version {
  int version;
  DWORD stamp;
};

// "yes", "y", "true" (any case), "1" are true; "no", "n", "false" (any
// case), "0" false; anything else gives def.
bool ini_read_bool(const char* section, const char* key, bool def, const char* file);
// Writes in the spelling family found: "1"/"0", "true"/"false", "y"/"n",
// else "yes"/"no". False when the write failed.
bool ini_write_bool(const char* section, const char* key, bool value, const char* file);
// A null section means "IniVersion". A part of the value that is missing
// leaves its number unchanged. False only for a null file or output.
bool ini_read_section_version(const char* section, ini_section_version* out, const char* file);
bool ini_write_section_version(const char* section, const ini_section_version* in, const char* file);
// Appends one ini_value per "name=value" line; lines without "=" and lines
// beginning with ";" are skipped. The whole section is read, however long.
bool ini_read_section(const char* section, const char* file, ini_value_list& list);
// The section's lines as the profile call gives them, for a caller that
// walks them in place: each ended by a NUL, the whole by a second NUL; read
// whole, however long. A null section or file gives an empty block.
std::vector<char> ini_read_section_text(const char* section, const char* file);
// Writes every pair in list order; false when a write failed.
bool ini_write_section_values(const char* section, const char* file, const ini_value_list& list);
// data: "name=value" texts each ended by a NUL, the whole ended by a second
// NUL. Without replace, a section that already has lines is left alone.
bool ini_write_section(const char* section, const char* data, const char* file, bool replace);
bool ini_read_section_names(const char* file, string_list& names);
// Adds child to the section's "Childs" list unless a listed name equals it
// (whole names, trimmed, without case). False when the write failed.
bool ini_add_child(const char* section, const char* file, const char* child);
// True when FindFirstFileA finds something for the path (wildcards match).
bool file_exists(const char* path);
// The default value of a registry key (256 bytes), else def ("" for null).
_string reg_read_string(HKEY root, const char* subkey, const char* def);

// All name=value pairs of all sections of one file, in file order, and a
// substitution driven by them.
class simple_parser {
 public:
  simple_parser() = default;
  virtual ~simple_parser() = default;
  bool load(const char* file);
  // text with the first listed name that occurs in it replaced, once, by
  // that pair's value. Texts longer than 1024 bytes come back unchanged.
  _string expand(const char* text) const;

  ini_value_list values;
};

namespace ini_text {
// Pure rules behind the helpers above.
enum class bool_family { digits, words, letters, yes_no };
// -1 for a text that is no boolean, else 0 or 1.
int parse_bool(const char* text);
bool_family family_of(const char* text);
const char* spell_bool(bool_family family, bool value);
// Parses "%d, %08X" into out, leaving missing parts unchanged.
void parse_version(const char* text, ini_section_version& out);
// Whether a comma-separated list holds name as a whole entry.
bool list_has_name(const char* list, const char* name);
}  // namespace ini_text
