// The trash can's hand-over: the section "ad_string" read within its size, and the keyword
// proposal cut from its first line.
#include "ad_drop.h"

#include <algorithm>
#include <cstring>

#include <windows.h>

#include "ads_view.h"

namespace {

constexpr char kSectionName[] = "ad_string";
constexpr size_t kTextLimit = 999;
constexpr size_t kLineLimit = 499;

bool is_blank(char c) {
  return c == ' ' || c == '\t';
}

}  // namespace

bool prepare_ad_drop(const char* text, size_t size, ad_drop& out) {
  if (size == 0) return false;  // an empty buffer may come without memory
  size_t length = strnlen(text, size);
  if (const auto* at = static_cast<const char*>(std::memchr(text, '@', length))) {
    length -= static_cast<size_t>(at + 1 - text);
    text = at + 1;
  }
  // The limit counts from after the '@', so a long prefix does not shorten the link.
  length = std::min(length, kTextLimit);
  // Leading line breaks are skipped, but a first line of blanks alone ends in false even when text
  // follows it.
  size_t begin = 0;
  while (begin < length && (text[begin] == '\r' || text[begin] == '\n')) ++begin;
  size_t end = begin;
  while (end < length && text[end] != '\r' && text[end] != '\n') ++end;
  while (begin < end && is_blank(text[begin])) ++begin;
  while (end > begin && is_blank(text[end - 1])) --end;
  if (begin == end) return false;
  out.line.assign(text + begin, std::min(end - begin, kLineLimit));
  const size_t scheme = out.line.find("://");
  out.keyword = scheme == std::string::npos ? out.line : out.line.substr(scheme + 3);
  if (!out.keyword.empty() && out.keyword.back() == '/') out.keyword.pop_back();
  return true;
}

void receive_ad_string() {
  HANDLE section = OpenFileMappingA(FILE_MAP_READ, FALSE, kSectionName);
  if (!section) return;
  if (const void* view = MapViewOfFile(section, FILE_MAP_READ, 0, 0, 0)) {
    // The section is another process's: its size bounds every read.
    MEMORY_BASIC_INFORMATION region{};
    // The region size is a whole number of pages, not the text's length; the NUL search in
    // prepare_ad_drop finds the real end. A failed query gives 0 and the section is skipped.
    const size_t size = VirtualQuery(view, &region, sizeof region) ? region.RegionSize : 0;
    ads_view* plugin = current_ads_view();
    ad_drop drop;
    if (plugin && size > 0 && size < kMaxAdString &&
        prepare_ad_drop(static_cast<const char*>(view), size, drop))
      plugin->take_dropped_link(drop);
    UnmapViewOfFile(view);
  }
  CloseHandle(section);
}

LRESULT main_wnd::process_message(UINT message, WPARAM wparam, LPARAM lparam) {
  // The base class still gets the message afterwards, as it does every other one.
  if (message == kAdStringMessage) receive_ad_string();
  return win_impl::process_message(message, wparam, lparam);
}
