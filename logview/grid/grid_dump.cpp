// The record dump (Ctrl+Shift+R): the statement and every column of the
// marked row, labels, values and raw bytes, as text on the clipboard.
#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "grid/grid_ctrl.h"

namespace {

std::string format(const char* pattern, int a, int b = 0) {
  char text[64];
  std::snprintf(text, sizeof text, pattern, a, b);
  return text;
}

}  // namespace

bool grid_ctrl::dump_record() {
  sync_object hold(gate_);
  std::string text = "SQL:" + sql_text_ + "\r\nFields DUMP:";
  const int mark = window ? static_cast<int>(SendMessageA(window, LVM_GETSELECTIONMARK, 0, 0)) : -1;
  if (mark < 0 || mark == get_marker_row()) return false;
  const int index = live_ && !ascending_ ? mark - live_row_count() - 1 : mark;
  const int rows = row_count_;
  if (index < 0 || index >= rows || !move_to_row(index)) return false;
  text += format("\r\nRecord %d/%d", index, rows);
  std::vector<uint8_t> value(4096);
  std::vector<char> cell(4096);
  for (auto* n = columns_.first; n; n = n->next) {
    field_info* f = n->data;
    text += "\r\n---------------------------";
    text += std::string("\r\nCaption:") + f->get_caption().c_str();
    text += std::string("\r\nAliase:") + f->get_alias().c_str();
    text += std::string("\r\nBase Table:") + f->get_base_table().c_str();
    text += std::string("\r\nBase Column:") + f->get_base_column().c_str();
    text += format("\r\nFlags:%d", f->get_flags());
    text += std::string("\r\nDisplay Value:") + f->get_display_type().c_str();
    text += std::string("\r\nRule Entry:") + f->get_rule_kind().c_str();
    field_value_request request;
    request.value = value.data();
    request.value_length = static_cast<uint32_t>(value.size());
    request.text = cell.data();
    request.text_size = static_cast<uint32_t>(cell.size());
    request.mode = value_mode::display;
    request.record = query_;
    cell[0] = '\0';
    f->get_text(&request);
    text += std::string("\r\nText Value:") + cell.data();
    text += "\r\nBinary Value:";
    const uint32_t length = request.value == value.data()
                                ? std::min<uint32_t>(request.value_length, static_cast<uint32_t>(value.size()))
                                : request.value_length;
    text += format("(Len=%d)", static_cast<int>(request.value_length));
    for (uint32_t i = length; i > 0; --i) text += format("%02X", request.value[i - 1]);
    text += "\r\n";
  }
  return copy_to_clipboard(text.c_str());
}

bool grid_ctrl::copy_to_clipboard(const char* text) {
  if (!text || !OpenClipboard(window)) return false;
  bool set = false;
  EmptyClipboard();
  const size_t size = std::strlen(text) + 1;
  if (HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size)) {
    if (void* data = GlobalLock(block)) {
      std::memcpy(data, text, size);
      GlobalUnlock(block);
      set = SetClipboardData(CF_TEXT, block) != nullptr;
    }
    if (!set) GlobalFree(block);
  }
  CloseClipboard();
  return set;
}
