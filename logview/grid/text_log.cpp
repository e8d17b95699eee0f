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

namespace {

constexpr size_t kLineSize = 4096;  // a longer line is read in pieces, each a row

// Reads a file the way the C library's text mode reads it where the logs
// are written: CR LF comes out as LF, and lines come as fgets gives them.
class text_file_reader {
 public:
  explicit text_file_reader(FILE* file) : file_(file), block_(kBlock + 1) {}

  // Up to size - 1 characters through the first LF into line; false at the
  // end of the file.
  bool read_line(char* line, size_t size, size_t& length) {
    length = 0;
    while (length + 1 < size) {
      if (at_ == end_ && !fill()) break;
      const size_t room = size - 1 - length;
      const size_t have = std::min(room, end_ - at_);
      const char* from = block_.data() + at_;
      const void* lf = std::memchr(from, '\n', have);
      const size_t take = lf ? static_cast<size_t>(static_cast<const char*>(lf) - from) + 1 : have;
      std::memcpy(line + length, from, take);
      length += take;
      at_ += take;
      if (lf) break;
    }
    line[length] = '\0';
    return length > 0;
  }

 private:
  static constexpr size_t kBlock = 64 * 1024;

  // Reads the next block and drops each CR that comes before an LF; a CR
  // at the block's end waits for the next block.
  bool fill() {
    size_t kept = 0;
    if (held_cr_) block_[kept++] = '\r';
    held_cr_ = false;
    const size_t n = std::fread(block_.data() + kept, 1, kBlock - kept, file_);
    size_t total = kept + n;
    if (total == 0) return false;
    if (n > 0 && block_[total - 1] == '\r' && !std::feof(file_)) {
      held_cr_ = true;
      --total;
    }
    size_t out = 0;
    for (size_t i = 0; i < total; ++i) {
      if (block_[i] == '\r' && i + 1 < total && block_[i + 1] == '\n') continue;
      block_[out++] = block_[i];
    }
    at_ = 0;
    end_ = out;
    return end_ > 0 || held_cr_;
  }

  FILE* file_;
  std::vector<char> block_;
  size_t at_ = 0;
  size_t end_ = 0;
  bool held_cr_ = false;
};

// Splits at TAB as strtok does: a run of TABs is one separator and leading
// TABs are skipped, so no token is empty; each token then loses one final
// CR or LF. Hands at most max tokens to take; returns how many it handed.
template <class Take>
int split_tabs(std::string_view line, int max, Take&& take) {
  int count = 0;
  size_t at = 0;
  while (count < max) {
    at = line.find_first_not_of('\t', at);
    if (at == std::string_view::npos) break;
    size_t end = line.find('\t', at);
    if (end == std::string_view::npos) end = line.size();
    std::string_view token = line.substr(at, end - at);
    if (!token.empty() && (token.back() == '\r' || token.back() == '\n')) token.remove_suffix(1);
    take(count++, token);
    at = end;
  }
  return count;
}

struct file_closer {
  void operator()(FILE* f) const { std::fclose(f); }
};

}  // namespace

std::string grid_ctrl::get_text_log_path() {
  const std::string value = grid_ini::read(section().c_str(), "TxtFile", 4096);
  if (value.empty() || file_exists(value.c_str())) return value;
  return module_folder(nullptr) + value;
}

std::unique_ptr<row_cache> grid_ctrl::make_text_row(const char* line, int count) {
  if (!line || count < 1) return nullptr;
  auto row = std::make_unique<row_cache>();
  row->reset(0, count);
  split_tabs(line, count, [&](int k, std::string_view token) { row->texts[static_cast<size_t>(k)] = token; });
  return row;
}

bool grid_ctrl::read_text_log(FILE* file) {
  text_file_reader reader(file);
  std::vector<char> line(kLineSize);
  size_t length = 0;
  std::vector<std::string> tokens;
  if (reader.read_line(line.data(), line.size(), length))
    split_tabs(std::string_view(line.data(), length), INT_MAX,
               [&](int, std::string_view token) { tokens.emplace_back(token); });
  const bool header = !tokens.empty() && tokens[0].starts_with('!');
  if (header) tokens[0].erase(0, 1);
  const int count = static_cast<int>(tokens.size());
  if (!header && count > 0) {
    auto row = std::make_unique<row_cache>();
    row->reset(0, count);
    row->texts = tokens;
    text_rows_.push_back(std::move(row));
  }
  while (count > 0 && reader.read_line(line.data(), line.size(), length)) {
    auto row = std::make_unique<row_cache>();
    row->reset(0, count);
    split_tabs(std::string_view(line.data(), length), count,
               [&](int k, std::string_view token) { row->texts[static_cast<size_t>(k)] = token; });
    text_rows_.push_back(std::move(row));
  }
  LVCOLUMNA column{};
  column.mask = LVCF_WIDTH | LVCF_TEXT;
  char empty[] = "";
  column.pszText = empty;
  column.cx = 0;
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
  if (static_cast<size_t>(column) > cached.texts.size()) return false;
  const std::string& text = cached.texts[static_cast<size_t>(column - 1)];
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
    const size_t comma = value.rfind(',');
    if (comma == std::string::npos) continue;
    const int width = std::atoi(value.c_str() + comma + 1);
    if (width > 0) SendMessageA(window, LVM_SETCOLUMNWIDTH, k, width);
  }
  return true;
}
