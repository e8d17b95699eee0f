// The grid's export: its rows as text lines to a file or to the clipboard's
// stream, TAB-separated or, in ".csv" files, ";"-separated with quoting.
#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "grid/grid_ctrl.h"
#include "grid/grid_settings.h"
#include "module/log_module.h"
#include "module/resource_ids.h"
#include "util/log_util.h"

// Collects the export's bytes and hands them on in large pieces: the text
// is the same as if every cell were written alone.
class export_sink {
 public:
  export_sink(HANDLE file, IStream* stream) : file_(file), stream_(stream), bytes_(kPiece + kCellRoom) {}

  void put(const char* text, size_t length) {
    while (length > 0) {
      if (used_ == bytes_.size() && !flush()) return;
      const size_t n = std::min(length, bytes_.size() - used_);
      std::memcpy(bytes_.data() + used_, text, n);
      used_ += n;
      text += n;
      length -= n;
    }
    if (used_ >= kPiece) flush();
  }
  void put(char c) {
    if (used_ == bytes_.size() && !flush()) return;
    bytes_[used_++] = c;
  }
  // Room for one cell's text at the end of the bytes, which commit then
  // takes in: the cell lands where it goes out from.
  char* room() {
    if (used_ + kCellRoom > bytes_.size()) flush();
    return bytes_.data() + used_;
  }
  static constexpr size_t room_size() { return kCellRoom; }
  void commit(size_t length) {
    used_ += length;
    if (used_ >= kPiece) flush();
  }
  // Hands the bytes on; false when that failed.
  bool flush() {
    if (failed_ || used_ == 0) {
      used_ = 0;
      return !failed_;
    }
    failed_ = !(file_ ? write_file() : write_stream());
    used_ = 0;
    return !failed_;
  }
  bool ok() const { return !failed_; }
  DWORD error() const { return error_; }

 private:
  static constexpr size_t kPiece = 64 * 1024;
  static constexpr size_t kCellRoom = 4096;

  bool write_file() {
    DWORD written = 0;
    if (WriteFile(file_, bytes_.data(), static_cast<DWORD>(used_), &written, nullptr) && written == used_)
      return true;
    error_ = GetLastError();
    return false;
  }
  bool write_stream() {
    ULONG written = 0;
    const HRESULT hr = stream_->Write(bytes_.data(), static_cast<ULONG>(used_), &written);
    if (SUCCEEDED(hr) && written == used_) return true;
    error_ = GetLastError();
    if (!error_) error_ = ERROR_WRITE_FAULT;
    return false;
  }

  HANDLE file_;
  IStream* stream_;
  std::vector<char> bytes_;
  size_t used_ = 0;
  bool failed_ = false;
  DWORD error_ = 0;
};

namespace {

// Writes one cell of a CSV file: a cell holding ";", a blank, a double
// quote or a line break goes between double quotes with each double quote
// doubled.
void put_quoted_cell(export_sink& sink, const char* text, size_t length) {
  if (std::strcspn(text, "; \"\r\n") >= length) {
    sink.put(text, length);
    return;
  }
  sink.put('"');
  for (size_t i = 0; i < length; ++i) {
    if (text[i] == '"') sink.put('"');
    sink.put(text[i]);
  }
  sink.put('"');
}

// Elsewhere a TAB or a line break inside a cell becomes a blank, so that no
// cell breaks its row or shifts the columns read back.
void blank_breaks(char* text, size_t length) {
  for (size_t i = 0; i < length; ++i)
    if (text[i] == '\t' || text[i] == '\r' || text[i] == '\n') text[i] = ' ';
}

// Clears the grid's flag however the export ends.
class export_running {
 public:
  explicit export_running(bool& flag) : flag_(flag) { flag_ = true; }
  ~export_running() { flag_ = false; }
  export_running(const export_running&) = delete;
  export_running& operator=(const export_running&) = delete;

 private:
  bool& flag_;
};

}  // namespace

bool grid_ctrl::write_export_header(export_sink& sink, int columns) {
  const char separator = export_.csv ? ';' : '\t';
  if (export_.file) sink.put('!');
  for (int j = 1; j < columns; ++j) {
    field_info* field = find_column_by_view_column(j);
    if (!field) return false;
    const _string& caption = field->get_caption();
    sink.put(caption.c_str(), std::strlen(caption.c_str()));
    if (j != columns - 1) sink.put(separator);
  }
  // The header goes out alone: a file that takes nothing ends the export
  // before any row.
  return sink.flush();
}

bool grid_ctrl::write_export_row(export_sink& sink, int row, int columns) {
  const char separator = export_.csv ? ';' : '\t';
  const bool quoted = export_.csv && export_.file;
  std::vector<char>& cell = export_cell_;
  std::vector<uint8_t>& value = export_value_;
  // The rows come from the record set's cursor, which the fetch thread
  // shares; a row at a time leaves the pump in step free to stop it.
  std::optional<sync_object> hold;
  if (query_) hold.emplace(gate_);
  for (int j = 1; j < columns; ++j) {
    // A cell that needs no quoting is taken straight into the sink.
    char* text = quoted ? cell.data() : sink.room();
    field_value_request request;
    request.value = value.data();
    request.value_length = static_cast<uint32_t>(value.size());
    request.text = text;
    request.text_size = static_cast<uint32_t>(quoted ? cell.size() : export_sink::room_size());
    request.mode = value_mode::cell;
    request.record = query_;
    request.images = small_images_;
    if (!get_cell_text(row, j, &request)) text[0] = '\0';
    const size_t length = std::strlen(text);
    if (quoted) {
      put_quoted_cell(sink, text, length);
    } else {
      blank_breaks(text, length);
      sink.commit(length);
    }
    if (j != columns - 1) sink.put(separator);
  }
  return sink.ok();
}

int grid_ctrl::run(IProgressServer* server, int) {
  if (!server || (!export_.file && !export_.stream) || !window) return 0;
  const int columns = get_header_count();
  if (columns < 1) return 0;
  export_running running(exporting_);
  const unsigned closes_at_start = closes_;
  export_sink sink(export_.file, export_.file ? nullptr : export_.stream);
  export_cell_.assign(4096, '\0');
  export_value_.assign(4096, 0);
  server->begin();
  const bool header = grid_ini::read_bool(section().c_str(), "ExportCopyHeader", false);
  if (header && !write_export_header(sink, columns)) {
    server->end();
    return 0;
  }
  bool written = header;  // a line was written: the next one begins with CR LF
  const int count = static_cast<int>(SendMessageA(window, LVM_GETITEMCOUNT, 0, 0));
  for (int i = 0; i < count && sink.ok(); ++i) {
    if (server->step(i) != 1) break;
    // The pump in step may have closed the log (the host closed it): the
    // rows it held are gone, so the export ends as if cancelled.
    if (closes_ != closes_at_start) break;
    if (i == get_marker_row()) continue;
    if (!export_.all_rows && !(SendMessageA(window, LVM_GETITEMSTATE, i, LVIS_SELECTED) & LVIS_SELECTED)) continue;
    if (written) sink.put("\r\n", 2);
    written = true;
    write_export_row(sink, i, columns);
  }
  if (!sink.flush())
    show_system_error(sink.error(), window, load_string_resource(IDS_LOG_WRITE_FAILED).c_str());
  server->end();
  return 1;
}
