// The text log reader: lines as the C library's text mode gives them,
// split at TABs into rows of the first line's number of columns.
#include "grid/text_log_reader.h"

#include <algorithm>
#include <climits>
#include <cstring>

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

}  // namespace

void read_text_log_contents(FILE* file, text_log_contents& out) {
  text_file_reader reader(file);
  std::vector<char> line(kLineSize);
  size_t length = 0;
  std::vector<std::string>& tokens = out.captions;
  if (reader.read_line(line.data(), line.size(), length))
    split_tabs(std::string_view(line.data(), length), INT_MAX,
               [&](int, std::string_view token) { tokens.emplace_back(token); });
  out.header = !tokens.empty() && tokens[0].starts_with('!');
  if (out.header) tokens[0].erase(0, 1);
  const int count = static_cast<int>(tokens.size());
  if (!out.header && count > 0) {
    auto row = std::make_unique<row_cache>();
    row->reset(0, count);
    row->texts = tokens;
    out.rows.push_back(std::move(row));
  }
  while (count > 0 && reader.read_line(line.data(), line.size(), length))
    out.rows.push_back(make_text_log_row(std::string_view(line.data(), length), count));
}

std::unique_ptr<row_cache> make_text_log_row(std::string_view line, int count) {
  if (count < 1) return nullptr;
  auto row = std::make_unique<row_cache>();
  // Only the cells the line has: a cell past them reads as empty, and a
  // wide header over many short lines costs no memory per missing cell.
  row->reset(0, 0);
  split_tabs(line, count, [&](int, std::string_view token) { row->texts.emplace_back(token); });
  row->icons.assign(row->texts.size(), -1);
  return row;
}
