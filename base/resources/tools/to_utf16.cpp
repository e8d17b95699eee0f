// Build tool: turns a UTF-8 text into the UTF-16 little-endian form of the
// resource scripts and "rc_macro.lst", every line ended with CR LF.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

namespace {

void put(std::string& out, char32_t c) {
  auto unit = [&](unsigned u) {
    out += static_cast<char>(u & 0xFF);
    out += static_cast<char>(u >> 8);
  };
  if (c >= 0x10000) {
    c -= 0x10000;
    unit(0xD800 + (c >> 10));
    unit(0xDC00 + (c & 0x3FF));
  } else {
    unit(c);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: to_utf16 <utf-8 input> <utf-16 output>\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "to_utf16: cannot read %s\n", argv[1]);
    return 1;
  }
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::string out;
  for (size_t i = 0; i < text.size();) {
    auto b = static_cast<unsigned char>(text[i]);
    int extra = b < 0x80 ? 0 : b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : -1;
    if (extra < 0 || i + extra >= text.size() + (extra ? 0 : 1)) {
      std::fprintf(stderr, "to_utf16: %s is not UTF-8 at byte %zu\n", argv[1], i);
      return 1;
    }
    char32_t c = extra == 0 ? b : b & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) c = (c << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    i += extra + 1;
    if (c == '\r') continue;
    if (c == '\n') put(out, '\r');
    put(out, c);
  }
  if (!text.empty() && text.back() != '\n') {
    put(out, '\r');
    put(out, '\n');
  }
  std::ofstream file(argv[2], std::ios::binary | std::ios::trunc);
  file.write(out.data(), static_cast<std::streamsize>(out.size()));
  return file ? 0 : 1;
}
