// The event logs as people read them: each record with its text from the
// source's message file, read from the file without loading the module.
#include <cstdarg>
#include <cstring>
#include <ctime>
#include <sstream>

#include <hb_testing.h>

#include "core/message_table.h"
#include "eventlog/event_sources.h"
#include "eventlog/event_store.h"
#include "resources/tree.h"

namespace hb::evt {
namespace {

const char* type_name(uint16_t type) {
  switch (type) {
    case EVENTLOG_SUCCESS: return "success";
    case EVENTLOG_ERROR_TYPE: return "error";
    case EVENTLOG_WARNING_TYPE: return "warning";
    case EVENTLOG_INFORMATION_TYPE: return "information";
    case EVENTLOG_AUDIT_SUCCESS: return "audit success";
    case EVENTLOG_AUDIT_FAILURE: return "audit failure";
    default: return "unknown";
  }
}

// The message's text in a module file: found, missing (no file, no table,
// no such id) or damaged.
message_lookup file_message(const std::string& path, uint32_t id, std::string& text) {
  LPCVOID area = nullptr;
  DWORD size = 0, base = 0;
  if (path.empty() || !HbModuleFileResources(path.c_str(), &area, &size, &base)) return message_lookup::missing;
  auto* bytes = static_cast<const uint8_t*>(area);
  DWORD error = 0;
  const IMAGE_RESOURCE_DATA_ENTRY* e =
      res::resource_tree(bytes, size).find(res::resource_key{true, 11, {}}, res::resource_key{true, 1, {}},
                                           std::nullopt, &error);
  message_lookup found = message_lookup::missing;
  if (e) {
    uint64_t offset = uint64_t(e->OffsetToData) - base;
    if (e->OffsetToData < base || offset > size || e->Size > size - offset) found = message_lookup::damaged;
    else found = find_message(bytes + offset, e->Size, id, text);
  }
  HbFreeModuleFileResources(area);
  return found;
}

// The message with the record's strings as its inserts; inserts beyond
// them stay as written.
std::string with_inserts(const std::string& message, const std::vector<std::string>& strings) {
  std::vector<std::string> texts;
  for (int i = 1; i <= 99; ++i)
    texts.push_back(i <= static_cast<int>(strings.size()) ? strings[size_t(i - 1)] : "%" + std::to_string(i));
  DWORD_PTR args[99];
  for (size_t i = 0; i < 99; ++i) args[i] = reinterpret_cast<DWORD_PTR>(texts[i].c_str());
  LPSTR out = nullptr;
  DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_STRING | FORMAT_MESSAGE_ARGUMENT_ARRAY | FORMAT_MESSAGE_ALLOCATE_BUFFER,
                           message.c_str(), 0, 0, reinterpret_cast<LPSTR>(&out), 0,
                           reinterpret_cast<va_list*>(args));
  std::string text = n && out ? std::string(out, n) : message;
  if (out) LocalFree(out);
  return text;
}

std::string quoted_strings(const std::vector<std::string>& strings) {
  std::string out;
  for (auto& s : strings) out += (out.empty() ? " \"" : ", \"") + s + "\"";
  return out.empty() ? " none" : out;
}

std::string tidy(std::string text) {
  std::string out;
  for (char c : text)
    if (c != '\r') out += c;
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

std::string describe(const std::string& log, const event_record& e) {
  char when[32];
  std::time_t t = static_cast<std::time_t>(e.time);
  std::tm tm{};
  gmtime_r(&t, &tm);
  std::strftime(when, sizeof when, "%Y-%m-%d %H:%M:%S", &tm);
  std::ostringstream out;
  out << '#' << e.number << ' ' << when << ' ' << e.source << ' ' << type_name(e.type) << ' ' << e.id << ": ";
  std::string file = message_file_of(log, e.source), message;
  message_lookup found = file_message(file, e.id, message);
  if (found == message_lookup::found) out << tidy(with_inserts(message, e.strings));
  else if (found == message_lookup::damaged)
    out << "(the message file " << file << " is damaged) strings:" << quoted_strings(e.strings);
  else
    out << "(no text for event " << e.id << " of " << e.source << ") strings:" << quoted_strings(e.strings);
  out << '\n';
  return out.str();
}

}  // namespace
}  // namespace hb::evt

using namespace hb::evt;

DWORD HbDescribeEventLog(LPCSTR log, LPSTR buffer, DWORD size) {
  std::string name = log && *log ? log : "Application";
  std::vector<event_record> records;
  std::string text;
  if (!read_records(name, records)) text = "(the log " + name + " is damaged or cannot be read)\n";
  for (auto& e : records) text += describe(name, e);
  if (buffer && size > 0) {
    size_t n = text.size() < size - 1 ? text.size() : size - 1;
    std::memcpy(buffer, text.data(), n);
    buffer[n] = 0;
  }
  return static_cast<DWORD>(text.size());
}
