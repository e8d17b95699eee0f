// Reading an update description: scripts, components, required links and
// applications, each failure a critical error-list entry.
#include <string>
#include <string_view>

#include <windows.h>

#include "update/core/error_list.h"
#include "update/parser/qus_values.h"
#include "update/parser/update_parser.h"
#include "update/settings/engine_settings.h"

namespace {

// Descriptions come from the network: larger ones are refused unread.
constexpr DWORD kMaxFileSize = 16u * 1024 * 1024;
// The limits work in two ways: a longer FileName, Exec or ExecToFind fails the read, while a
// longer Descr or Title is cut to its limit. The file name's limit is the one copy_archives keeps
// to when it writes.
constexpr size_t kNameField = kComponentFileNameMax;
constexpr size_t kDescrField = 49;
constexpr size_t kTitleField = 29;
constexpr size_t kExecField = 49;
constexpr const char* kSeparator = "\r\n\r\n";

// Calls read with each block of the section that begins after head; the
// section ends at a separator followed by "[" or at the end. False when
// read ends the section early.
template <typename F>
void for_each_block(const std::string& text, const char* head, F read) {
  // A missing section is no error: read is never called, and the caller's result stays true.
  size_t at = text.find(head);
  if (at == std::string::npos) return;
  // The first block starts right behind the head, so it includes the line end that follows it.
  size_t pos = at + std::char_traits<char>::length(head);
  while (pos < text.size()) {
    size_t end = text.find(kSeparator, pos);
    // With two blocks and then "\r\n\r\n[Apps]", the first call gets the text up to the first
    // separator, the second the text up to the next, and the "[" after that ends the section. The
    // view points into text, which must outlive the block.
    std::string_view block(text.data() + pos, (end == std::string::npos ? text.size() : end) - pos);
    if (!read(block) || end == std::string::npos) return;
    // Skips the separator's four bytes. A separator at the very end of the text leaves pos at its
    // size, so no empty block is read after it.
    pos = end + 4;
    if (pos < text.size() && text[pos] == '[') return;
  }
}

// A text key: false when its quote is not closed; missing keys are empty.
bool text_key(const qus_block& block, const char* key, std::string* out) {
  out->clear();
  auto value = block.find(key);
  return !value || read_text(*value, out);
}

void number_key(const qus_block& block, const char* key, uint32_t* out) {
  // A missing key leaves *out as it was, so the field keeps the value it was created with;
  // time_key does the same.
  if (auto value = block.find(key)) read_number(*value, out);
}

void time_key(const qus_block& block, const char* key, FILETIME* out) {
  if (auto value = block.find(key)) read_time(*value, out);
}

bool read_file(const char* file_name, std::string* text) {
  // Joined without adding a separator, so download_dir has to end with one.
  const std::string path = settings().download_dir + file_name;
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    report_critical("Can't open configuration file %s", file_name);
    return false;
  }
  DWORD high = 0;
  DWORD size = GetFileSize(file, &high);
  bool ok = false;
  // INVALID_FILE_SIZE can also be the low half of a real size, so only the last error tells a
  // failure from a huge file.
  if (size == INVALID_FILE_SIZE && GetLastError() != NO_ERROR) {
    report_critical("Getting file size error");
  } else if (size == 0 && high == 0) {
    report_critical("Invalid zero-length QUS file");
  } else if (high || size > kMaxFileSize) {
    report_critical("Invalid QUS file size");
  } else {
    // Reached only with a size from 1 byte to 16 MB, which bounds the memory that a file can
    // claim.
    text->resize(size);
    DWORD read = 0;
    if (!ReadFile(file, text->data(), size, &read, nullptr) || read != size)
      report_critical("file read error");
    else
      ok = true;
  }
  CloseHandle(file);
  return ok;
}

}  // namespace

bool CUpdateParser::load_file(const char* file_name) {
  std::string text;
  if (!read_file(file_name, &text)) return false;
  return parse(text);
}

bool CUpdateParser::parse(const std::string& text) {
  // The lists may have been changed since the last read: index them anew.
  by_id_.clear();
  // Goes with the cleared map: a count left standing would keep the components before it out of
  // the new index.
  indexed_ = 0;
  read_scripts(text);
  bool ok = read_components(text);
  // The links are made only after all components are read, so that one may require another that
  // stands later in the text. An unknown id is reported and left out, and the remaining ones are
  // still linked.
  for (const auto& c : components) {
    c->required.reserve(c->required_ids.size());
    for (uint32_t id : c->required_ids) {
      update_component* found = component_by_id(id);
      if (!found) {
        report_critical("[-] update_parser:load_file Invalid required comp ref [%08X] in [%08X]", id, c->id);
        ok = false;
      } else {
        c->required.push_back(found);
      }
    }
  }
  // The applications are read first and ok is tested second: the other way round, a bad component
  // would keep their errors from being reported.
  return read_applications(text) && ok;
}

void CUpdateParser::read_scripts(const std::string& text) {
  // The closing bracket is part of each name, so "[Script]" does not match within
  // "[ScriptRestart]".
  for (const char* name : {"[Script]", "[ScriptRestart]", "[ScriptInit]"}) {
    size_t at = text.find(name);
    if (at == std::string::npos) continue;
    size_t start = at + std::char_traits<char>::length(name);
    // A script ends at the first line that starts with "[", so none of its own lines may begin
    // that way; without such a line it runs to the end of the text.
    size_t end = text.find("\r\n[", start);
    auto script = std::make_unique<update_script>();
    script->name = name;
    script->text = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    // Each script goes to the front, so the list ends up in reverse: "[ScriptInit]",
    // "[ScriptRestart]", "[Script]", ahead of those already there.
    scripts.insert(scripts.begin(), std::move(script));
  }
}

update_component* CUpdateParser::component_by_id(uint32_t id) {
  // The index grows with the list: a read only appends components.
  for (; indexed_ < components.size(); ++indexed_)
    by_id_.emplace(components[indexed_]->id, components[indexed_].get());
  auto found = by_id_.find(id);
  return found == by_id_.end() ? nullptr : found->second;
}

bool CUpdateParser::read_components(const std::string& text) {
  bool ok = true;
  for_each_block(text, "[Components]", [&](std::string_view text_block) {
    const qus_block block(text_block);
    auto c = std::make_unique<update_component>();
    update_component& comp = *c;
    // Added before its fields are checked, so a component that fails stays in the list, partly
    // filled. The id is read next because the error lines name it.
    components.push_back(std::move(c));
    number_key(block, "ID", &comp.id);
    // The file name becomes a path in the download folder: a plain name only.
    if (!text_key(block, "FileName", &comp.file_name) || comp.file_name.size() > kNameField ||
        !is_plain_file_name(comp.file_name)) {
      report_critical("[-] update_parser:load_file FileName is not valid for [%08X]", comp.id);
      ok = false;
      // Ends the whole section, not just this block: the components after a bad one are not read.
      return false;
    }
    comp.archive_name = archive_name_of(comp.file_name);
    if (!text_key(block, "Descr", &comp.description)) {
      report_critical("[-] update_parser:load_file Descr is not valid for [%08X]", comp.id);
      ok = false;
      return false;
    }
    if (comp.description.size() > kDescrField) comp.description.resize(kDescrField);
    time_key(block, "FileTime", &comp.file_time);
    number_key(block, "Size", &comp.size);
    if (auto hidden = block.find("Hidden")) comp.hidden = read_flag(*hidden);
    // Only the ids are kept here; parse turns them into pointers once the list is complete.
    if (auto required = block.find("Required")) comp.required_ids = read_id_list(*required);
    return true;
  });
  return ok;
}

bool CUpdateParser::read_applications(const std::string& text) {
  bool ok = true;
  for_each_block(text, "[Apps]", [&](std::string_view text_block) {
    const qus_block block(text_block);
    auto a = std::make_unique<update_application>();
    update_application& app = *a;
    applications.push_back(std::move(a));
    number_key(block, "ID", &app.id);
    if (!text_key(block, "Title", &app.title)) {
      report_critical("[-] update_parser:load_file TITLE field is not valid for [%08X]", app.id);
      // Sets the result of the whole function and, as the lambda's answer, also stops the section.
      return ok = false;
    }
    if (app.title.size() > kTitleField) app.title.resize(kTitleField);
    number_key(block, "Script", &app.script);
    if (!text_key(block, "Exec", &app.exec) || app.exec.size() > kExecField) {
      report_critical("[-] update_parser:load_file EXEC field is not valid for [%08X]", app.id);
      return ok = false;
    }
    if (!text_key(block, "ExecToFind", &app.exec_to_find) || app.exec_to_find.size() > kExecField) {
      report_critical("[-] update_parser:load_file EXECTOFIND field is not valid for [%08X]", app.id);
      return ok = false;
    }
    time_key(block, "FileTime", &app.file_time);
    if (auto build = block.find("Build")) read_decimal(*build, &app.build);
    if (auto comps = block.find("Comps")) app.component_ids = read_id_list(*comps);
    app.components.reserve(app.component_ids.size());
    // Relies on the components having been read before. An unknown id makes the result false but
    // does not stop the loop, so each bad id of the application is reported and the known ones are
    // still linked in their listed order.
    for (uint32_t id : app.component_ids) {
      update_component* found = component_by_id(id);
      if (!found) {
        report_critical("[-] update_parser:load_file Invalid APP comp [%08X] in [%08X]", id, app.id);
        ok = false;
      } else {
        app.components.push_back(found);
      }
    }
    return true;
  });
  return ok;
}
