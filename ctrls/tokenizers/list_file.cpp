// Reading a tokenizer's list file: "number,name,description" lines under
// the class's section header, ");" starting a comment, "#" marking an entry
// that only the tokenizers opened for it take.
#include <cstdint>

#include "module/ctrls_module.h"
#include "tokenizers/port_tokenizer.h"

namespace {

constexpr size_t kMaxListFile = 16u << 20;  // far beyond any list of names
constexpr long kLargestNumber = 65534;      // 65535 stands for "any" elsewhere

bool equal_nocase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x + 32);
    if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y + 32);
    if (x != y) return false;
  }
  return true;
}

// A decimal number as the start of text: blanks, a sign, digits; the rest
// is ignored. False without digits; a long run of digits saturates.
bool read_number(std::string_view text, long& value) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  size_t digits = 0;
  long number = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, ++digits)
    if (number < 1000000) number = number * 10 + (text[i] - '0');
  if (digits == 0) return false;
  value = negative ? -number : number;
  return true;
}

// The whole file, read through the platform's files; empty when it cannot
// be read or is larger than any list.
std::string read_file(const std::string& path) {
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return {};
  std::string text;
  DWORD high = 0;
  const DWORD size = GetFileSize(file, &high);
  if (size != INVALID_FILE_SIZE && high == 0 && size <= kMaxListFile) {
    text.resize(size);
    DWORD read = 0;
    if (!ReadFile(file, text.data(), size, &read, nullptr)) read = 0;
    text.resize(read);
  }
  CloseHandle(file);
  return text;
}

}  // namespace

void CPortTokenizer::Load() {
  if (m_loaded) return;
  m_loaded = true;  // a failed read is not tried again
  ReadListText(read_file(ctrls_folder() + GetListFileName()));
}

void CPortTokenizer::ReadListText(std::string_view text) {
  const std::string_view section = GetSectionName();
  bool in_section = false;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);

    line = line.substr(0, line.find(");"));
    if (line.empty()) continue;
    if (line.front() == '[') {
      in_section = equal_nocase(line, section);
      continue;
    }
    if (line.front() == '#') {
      if (!(m_includeCommented & 1)) continue;
      line.remove_prefix(1);
    }
    if (!in_section) continue;

    const size_t first = line.find(',');
    if (first == std::string_view::npos) continue;
    const size_t second = line.find(',', first + 1);
    if (second == std::string_view::npos) continue;
    long number = 0;
    if (!read_number(line.substr(0, first), number) || number < 0 || number > kLargestNumber)
      continue;
    m_numbers.push_back(static_cast<unsigned>(number));
    m_names.emplace_back(line.substr(first + 1, second - first - 1));
    m_descriptions.emplace_back(line.substr(second + 1));
  }
}

void CPortTokenizer::Clear() {
  m_names.clear();
  m_numbers.clear();
  m_descriptions.clear();
  m_rangeLows.clear();
  m_rangeHighs.clear();
}
