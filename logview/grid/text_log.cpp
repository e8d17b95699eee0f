// Text logs: a node that names a TAB-separated text file ("TxtFile") shows
// its lines as rows, its "!" header line as the captions, and keeps its
// column widths in the node's "FieldsState" section.
#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

#include "base/ini.h"
#include "base/module_path.h"
#include "grid/grid_ctrl.h"
#include "grid/grid_header.h"
#include "grid/grid_owner.h"
#include "grid/grid_settings.h"
#include "grid/text_log_reader.h"

namespace {

// Loads a text file into the list control in place of a query's rows. load_text_log closes what
// was open, clears the list, reads rows and captions through read_text_log, and then applies the
// stored widths to the new columns. The rows stay in text_rows_, from which get_text_log_cell
// answers the list's requests. List column 0 is an empty placeholder, so column k shows cell k - 1
// of a row.
struct file_closer {
  void operator()(FILE* f) const { std::fclose(f); }
};

}  // namespace

std::string grid_ctrl::get_text_log_path() {
  const std::string value = grid_ini::read(section().c_str(), "TxtFile", 4096);
  // An empty value is returned as it is; otherwise the module's folder would be put before it and
  // pass for a path.
  if (value.empty() || file_exists(value.c_str())) return value;
  return module_folder(nullptr) + value;
}

std::unique_ptr<row_cache> grid_ctrl::make_text_row(const char* line, int count) {
  return line ? make_text_log_row(line, count) : nullptr;
}

bool grid_ctrl::read_text_log(FILE* file) {
  text_log_contents contents;
  read_text_log_contents(file, contents);
  const std::vector<std::string>& tokens = contents.captions;
  const bool header = contents.header;
  const int count = static_cast<int>(tokens.size());
  // Moves just the rows out; tokens still refers to the captions in contents, which the loop below
  // needs.
  text_rows_ = std::move(contents.rows);
  LVCOLUMNA column{};
  column.mask = LVCF_WIDTH | LVCF_TEXT;
  char empty[] = "";
  column.pszText = empty;
  column.cx = 0;
  // The placeholder of width 0 goes in first, so that the text columns start at 1.
  SendMessageA(window, LVM_INSERTCOLUMNA, 0, reinterpret_cast<LPARAM>(&column));
  column.cx = 100;
  for (int k = 1; k <= count; ++k) {
    std::string caption = header ? tokens[static_cast<size_t>(k - 1)] : std::string();
    column.pszText = caption.data();
    SendMessageA(window, LVM_INSERTCOLUMNA, k, reinterpret_cast<LPARAM>(&column));
  }
  return true;
}

bool grid_ctrl::load_text_log(const std::string& path) {
  close_log();
  live_ = false;
  if (window) {
    SendMessageA(window, LVM_DELETEALLITEMS, 0, 0);
    // Deleting column 0 shifts the others down, so the loop repeats until the call fails because
    // none is left.
    while (SendMessageA(window, LVM_DELETECOLUMN, 0, 0)) {
    }
  }
  text_log_path_ = path;
  std::unique_ptr<FILE, file_closer> file(std::fopen(path.c_str(), "rb"));
  if (!file || !window) {
    view_state_ = view_state::text_log_missing;
    status_text_ = "Cannot open text log";
    update_status_bar(-1, nullptr);
    if (window) InvalidateRect(window, nullptr, TRUE);
    return false;
  }
  read_text_log(file.get());
  file.reset();
  view_state_ = view_state::text_log;
  status_text_ = "Open text log";
  // Comes after text_rows_ has been filled, since the count is taken from it.
  set_item_count(text_row_count(), 0);
  if (grid_header* bar = owner_ ? owner_->header_bar() : nullptr) {
    bar->enable_add_filter(false);
    bar->enable_refresh(false);
  }
  load_text_log_widths();
  InvalidateRect(window, nullptr, TRUE);
  return true;
}

bool grid_ctrl::get_text_log_cell(int row, int column, field_value_request* request) {
  if (row < 0 || row >= text_row_count() || column < 1) return false;
  const row_cache& cached = *text_rows_[static_cast<size_t>(row)];
  // A row holds just the cells its line had, so a column beyond them is normal for a short line
  // and is answered with false.
  if (static_cast<size_t>(column) > cached.texts.size()) return false;
  const std::string& text = cached.texts[static_cast<size_t>(column - 1)];
  // The text needs room for its NUL as well: 5 characters fit a buffer of 6 but not one of 5. A
  // text that is too long is refused, not cut.
  if (text.size() >= request->text_size) return false;
  std::memcpy(request->text, text.c_str(), text.size() + 1);
  return true;
}

bool grid_ctrl::save_text_log_widths() {
  if (settings_given_up_) return false;
  const std::string state_section = grid_ini::subsection(section(), "FieldsState");
  const int count = get_header_count();
  for (int k = 0; k < count; ++k) {
    char key[32], value[64];
    std::snprintf(key, sizeof key, "Column%d", k);
    const int width = static_cast<int>(SendMessageA(window, LVM_GETCOLUMNWIDTH, k, 0));
    // The width goes last, where load_text_log_widths looks for it; the two values before it are
    // not read back there.
    std::snprintf(value, sizeof value, "%s, %d, %d", "VISIBLE", k, width);
    grid_ini::write(state_section.c_str(), key, value);
  }
  return true;
}

bool grid_ctrl::load_text_log_widths() {
  const std::string state_section = grid_ini::subsection(section(), "FieldsState");
  const int count = get_header_count();
  for (int k = 0; k < count; ++k) {
    char key[32];
    std::snprintf(key, sizeof key, "Column%d", k);
    const std::string value = grid_ini::read(state_section.c_str(), key, 1024);
    // Takes what follows the last comma: "VISIBLE, 1, 140" gives " 140", and atoi skips the blank.
    // An entry without a comma is passed over.
    const size_t comma = value.rfind(',');
    if (comma == std::string::npos) continue;
    const int width = std::atoi(value.c_str() + comma + 1);
    // Text that is no number gives 0 and is ignored like a stored 0, so the column keeps the width
    // it was created with. That also leaves column 0 hidden.
    if (width > 0) SendMessageA(window, LVM_SETCOLUMNWIDTH, k, width);
  }
  return true;
}
