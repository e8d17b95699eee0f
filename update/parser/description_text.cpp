// Writing the model back as description text.
#include "update/parser/description_text.h"

#include <cstdarg>
#include <cstdio>

namespace {

// Writes the description model back as the text form it is read from. description_text goes
// through components, then applications, then scripts, and appends each to one growing string
// through the small helpers here. The model is only read; the one outside input is the exec_time
// callback, which supplies an application's file date.
void add(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));
void add(std::string& out, const char* format, ...) {
  char line[600];
  va_list args;
  va_start(args, format);
  vsnprintf(line, sizeof line, format, args);
  va_end(args);
  out += line;
}

// The time is written as UTC, without seconds, which is also how read_time takes it. 9:07 on 5
// March 2004 becomes "05.03.2004 09:07".
void add_time(std::string& out, const char* key, const FILETIME& time) {
  SYSTEMTIME s = {};
  FileTimeToSystemTime(&time, &s);
  add(out, "%s=%02d.%02d.%04d %02d:%02d\r\n", key, s.wDay, s.wMonth, s.wYear, s.wHour, s.wMinute);
}

void add_ids(std::string& out, const char* key, const std::vector<uint32_t>& ids) {
  out += key;
  out += "=";
  // The ids 1 and 42 give "0x00000001, 0x0000002A"; an empty list leaves just the key and "=".
  for (size_t i = 0; i < ids.size(); ++i) add(out, "%s0x%08X", i ? ", " : "", ids[i]);
  out += "\r\n";
}

}  // namespace

std::string description_text(const CUpdateParser& parser, const exec_time_fn& exec_time) {
  std::string out = "[Components]\r\n";
  for (const auto& c : parser.components) {
    add(out, "ID=0x%08X\r\n", c->id);
    add(out, "FileName=%s\r\n", c->file_name.c_str());
    add(out, "Descr=\"%s\"\r\n", c->description.c_str());
    add_time(out, "FileTime", c->file_time);
    add(out, "Size=%d\r\n", static_cast<int>(c->size));
    out += c->hidden ? "Hidden=true\r\n" : "Hidden=false\r\n";
    if (!c->required_ids.empty()) add_ids(out, "Required", c->required_ids);
    out += "\r\n";
  }
  out += "[Apps]\r\n";
  bool first = true;
  for (const auto& a : parser.applications) {
    // Components each end with a blank line, but applications are parted by one, so the first gets
    // none.
    if (!first) out += "\r\n";
    first = false;
    add(out, "ID=0x%08X\r\n", a->id);
    add(out, "Title=\"%s\"\r\n", a->title.c_str());
    add(out, "Script=0x%08X\r\n", a->script);
    add(out, "Build=%d\r\n", a->build);
    add(out, "Exec=%s\r\n", a->exec.c_str());
    if (!a->exec_to_find.empty()) add(out, "ExecToFind=%s\r\n", a->exec_to_find.c_str());
    add_ids(out, "Comps", a->component_ids);
    // Calling an empty std::function throws, so a caller without dates may pass none and the line
    // is left out.
    if (exec_time)
      if (auto time = exec_time(*a)) add_time(out, "FileTime", *time);
  }
  // Name and text are joined with nothing between them, so the text must bring its own line break.
  for (const auto& s : parser.scripts) out += "\r\n" + s->name + s->text;
  return out;
}
