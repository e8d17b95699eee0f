// Header values with encoded words: the charsets, the B and Q encodings and
// the conversion of every word into valid UTF-8.
#include "mail_decode.h"

#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <string_view>

#include "base/trace_log.h"

namespace {

// Turns a raw header value into text in one forward pass. decode_mail_string finds each encoded
// word, append stores the plain text before it, and decode_encoded_word splits the word into
// charset, encoding letter and text, undoes the encoding and converts the bytes by code page. Each
// piece passes through make_valid_utf8 as it is stored, so malformed sequences end up as question
// marks. No state survives a call: positions and sizes travel as arguments, and the two decoding
// entry points report failure by returning false.
constexpr char kTraceFile[] = "attachguard.log";
constexpr size_t kWordBuffer = 1024;
constexpr size_t kCharsetLimit = 100;
constexpr UINT kIso2022Jp = 50220;
constexpr UINT kKeepBytes = 0;

// Folds only the first argument, so the second must already be lower case, as the charset table
// and the names built below are.
bool same_without_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i] >= 'A' && a[i] <= 'Z' ? a[i] + 32 : a[i];
    if (x != b[i]) return false;
  }
  return true;
}

// The code page of a charset name, kIso2022Jp for that family's own
// decoder, kKeepBytes for a name that keeps its bytes.
UINT charset_code_page(std::string_view name) {
  // A charset may carry a language after "*".
  name = name.substr(0, name.find('*'));
  static const struct { const char* name; UINT code_page; } kCharsets[] = {
      {"koi8-r", 20866},   {"koi8-c", 20866},   {"koi8-u", 21866},   {"ibm866", 866},
      {"iso-2022-jp", kIso2022Jp}, {"iso-2022-jp-1", kIso2022Jp},
      {"utf-8", CP_UTF8},  {"us-ascii", 20127}, {"gb2312", 936},     {"euc-kr", 51949},
      {"big5", 950},       {"shift_jis", 932},  {"euc-jp", 51932},
  };
  for (const auto& c : kCharsets)
    if (same_without_case(name, c.name)) return c.code_page;
  // These code pages are computed from the number: iso-8859-5 gives 28595 and windows-1251 gives
  // 1251. The ISO series has no part 12, hence the gap.
  for (int n = 1; n <= 16; ++n)
    if (n != 12 && same_without_case(name, "iso-8859-" + std::to_string(n))) return 28590 + n;
  for (int n = 1250; n <= 1258; ++n)
    if (same_without_case(name, "windows-" + std::to_string(n))) return n;
  return kKeepBytes;
}

int base64_value(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

// Gathers six bits per character and emits a byte once eight are held. For "TWFu", T (19) and W
// (22) make 1238 with 12 bits held; shifting right by 4 gives 77, the letter M. A character
// outside the alphabet ends the decoding with the bytes so far, and leftover bits are dropped. No
// NUL is written.
size_t decode_base64(const char* text, size_t length, char* out) {
  size_t n = 0;
  unsigned bits = 0, held = 0;
  for (size_t i = 0; i < length; ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '=') continue;
    int v = base64_value(c);
    if (v < 0) break;
    bits = (bits << 6) | static_cast<unsigned>(v);
    held += 6;
    if (held >= 8) {
      held -= 8;
      out[n++] = static_cast<char>((bits >> held) & 0xFF);
    }
  }
  return n;
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// "=XX" is a byte and "_" a blank; a "=" not followed by two hex digits
// stays as it is.
size_t decode_q(const char* text, size_t length, char* out) {
  size_t n = 0;
  for (size_t i = 0; i < length; ++i) {
    if (text[i] == '_') {
      out[n++] = ' ';
    } else if (text[i] == '=' && i + 2 < length && hex_value(text[i + 1]) >= 0 && hex_value(text[i + 2]) >= 0) {
      // "=41" gives 4 * 16 + 1 = 65, the letter A; the loop then skips both digits.
      out[n++] = static_cast<char>(hex_value(text[i + 1]) * 16 + hex_value(text[i + 2]));
      i += 2;
    } else {
      out[n++] = text[i];
    }
  }
  return n;
}

// The decoded bytes (up to their first NUL) as UTF-8 through the code page;
// empty on a failed conversion.
std::string convert_to_utf8(const char* bytes, size_t count, UINT code_page) {
  std::unique_ptr<WCHAR[]> wide;
  int chars = 0;
  if (code_page == kIso2022Jp) {
    // The decoder is also given the NUL behind the bytes, so the room is counted from count + 1:
    // 10 bytes give 24 characters. Zero characters at the end are trimmed after the call.
    int capacity = static_cast<int>(2 * (count + 1) + 2);
    wide.reset(new (std::nothrow) WCHAR[capacity]);
    if (!wide) return {};
    chars = iso2022jp_to_unicode(reinterpret_cast<const unsigned char*>(bytes), static_cast<int>(count + 1),
                                 wide.get(), capacity);
    while (chars > 0 && wide[chars - 1] == 0) --chars;
  } else {
    // The first call only measures and the second writes. The NUL is not part of the length given,
    // so chars does not count one.
    chars = MultiByteToWideChar(code_page, 0, bytes, static_cast<int>(count), nullptr, 0);
    if (chars <= 0) return {};
    wide.reset(new (std::nothrow) WCHAR[chars]);
    if (!wide) return {};
    chars = MultiByteToWideChar(code_page, 0, bytes, static_cast<int>(count), wide.get(), chars);
  }
  if (chars <= 0) return {};
  // Sized by the conversion's own count: a character may take three bytes.
  int size = WideCharToMultiByte(CP_ACP, 0, wide.get(), chars, nullptr, 0, nullptr, nullptr);
  if (size <= 0) return {};
  std::string text(static_cast<size_t>(size), '\0');
  size = WideCharToMultiByte(CP_ACP, 0, wide.get(), chars, text.data(), size, nullptr, nullptr);
  text.resize(size > 0 ? static_cast<size_t>(size) : 0);
  return text;
}

// Where the word that starts at "=?" ends: the first "?=" after its
// encoding letter's "?" (the encoded text itself may start with "=").
const char* word_end(const char* start) {
  // In "=?utf-8?Q?=41?=" a plain search for "?=" would stop right after the Q; starting behind the
  // letter's "?" finds the real end. Null means the word is never closed.
  const char* mark = std::strchr(start + 2, '?');
  if (mark && mark[1] && mark[2] == '?') return std::strstr(mark + 3, "?=");
  return std::strstr(start + 2, "?=");
}

bool append(char* destination, size_t& length, size_t& used, size_t capacity, const char* text, size_t count,
            int error) {
  // used grows by one more than length for each piece: pieces of 3 and 4 bytes leave length at 7
  // and used at 9. Checking it before the copy therefore always leaves room for the NUL.
  used += count + 1;
  if (used > capacity) {
    trace_log::write(kTraceFile, "[attachguard] decode_mail_string: error %d", error);
    return false;
  }
  std::memcpy(destination + length, text, count);
  make_valid_utf8(destination + length, count);
  length += count;
  destination[length] = '\0';
  return true;
}

}  // namespace

void make_valid_utf8(char* text, size_t length) {
  auto* s = reinterpret_cast<unsigned char*>(text);
  size_t i = 0;
  while (i < length) {
    unsigned char c = s[i];
    size_t need = c < 0x80 ? 0 : (c >= 0xC2 && c <= 0xDF) ? 1 : (c >= 0xE0 && c <= 0xEF) ? 2 : (c >= 0xF0 && c <= 0xF4) ? 3 : 4;
    bool ok = need < 4 && i + need < length;
    for (size_t k = 1; ok && k <= need; ++k) ok = (s[i + k] & 0xC0) == 0x80;
    // No overlong forms, no surrogates, nothing past U+10FFFF.
    if (ok && need >= 2) {
      unsigned char d = s[i + 1];
      if ((c == 0xE0 && d < 0xA0) || (c == 0xED && d > 0x9F) || (c == 0xF0 && d < 0x90) || (c == 0xF4 && d > 0x8F))
        ok = false;
    }
    if (!ok) {
      s[i++] = '?';
      continue;
    }
    i += need + 1;
  }
}

bool decode_encoded_word(const char* word, size_t length, char* destination, size_t capacity) {
  if (!word || !destination || capacity == 0) return false;
  const char* mark = static_cast<const char*>(std::memchr(word, '?', length));
  // The word comes without its "=?" and "?=". In "utf-8?Q?abc" the mark is at 5, so at least 8
  // bytes must be there, and the text is the remaining 11 - 5 - 3 = 3.
  if (!mark || static_cast<size_t>(mark - word) + 3 > length || mark[2] != '?') return false;
  char encoding = mark[1] >= 'A' && mark[1] <= 'Z' ? mark[1] + 32 : mark[1];
  if (encoding != 'b' && encoding != 'q') return false;
  size_t charset_length = static_cast<size_t>(mark - word);
  if (charset_length >= kCharsetLimit) return false;
  if (length >= (size_t{1} << 30)) return false;
  // Twice the length, rounded up to a full hundred (30 gives 100), and zeroed on allocation.
  // Neither encoding yields more bytes than its text, so a zero follows the output, which the
  // strlen below relies on. The limit above keeps the doubling within a 32-bit size_t.
  size_t buffer_size = (2 * length + 99) / 100 * 100;
  std::unique_ptr<char[]> bytes(new (std::nothrow) char[buffer_size]());
  if (!bytes) return false;
  const char* text = mark + 3;
  size_t text_length = length - charset_length - 3;
  if (encoding == 'b')
    decode_base64(text, text_length, bytes.get());
  else
    decode_q(text, text_length, bytes.get());
  size_t count = std::strlen(bytes.get());
  if (count == 0) return false;
  UINT code_page = charset_code_page(std::string_view(word, charset_length));
  std::string result;
  if (code_page == kKeepBytes)
    result.assign(bytes.get(), count);
  else
    result = convert_to_utf8(bytes.get(), count, code_page);
  make_valid_utf8(result.data(), result.size());
  // An equal size is refused too, since the NUL needs a byte of its own; the destination is left
  // untouched then.
  if (result.size() >= capacity) return false;
  std::memcpy(destination, result.data(), result.size() + 1);
  return true;
}

bool decode_mail_string(const char* source, char* destination, size_t capacity) {
  if (!source || !destination || capacity == 0) return false;
  destination[0] = '\0';
  size_t length = 0, used = 0;
  const char* rest = source;
  char word[kWordBuffer];
  while (*rest) {
    const char* start = std::strstr(rest, "=?");
    const char* end = start ? word_end(start) : nullptr;
    // With no further complete word the loop ends, and whatever remains is copied below with its
    // blanks kept.
    if (!end) break;
    // Blanks at the front of the text before a word are skipped, so two words parted only by
    // blanks are joined directly, without a gap.
    const char* plain = rest;
    while (plain < start && *plain == ' ') ++plain;
    if (plain < start && !append(destination, length, used, capacity, plain, static_cast<size_t>(start - plain), 1))
      return false;
    // A word that cannot be decoded adds nothing and the scan goes on behind it; only a lack of
    // room ends the whole call.
    if (decode_encoded_word(start + 2, static_cast<size_t>(end - start - 2), word, sizeof word) &&
        !append(destination, length, used, capacity, word, std::strlen(word), 2))
      return false;
    rest = end + 2;
  }
  size_t rest_length = std::strlen(rest);
  if (rest_length + used + 1 > capacity) {
    // The number in the trace tells which piece found no room: 0 the tail, 1 plain text before a
    // word, 2 a decoded word.
    trace_log::write(kTraceFile, "[attachguard] decode_mail_string: error %d", 0);
    return false;
  }
  std::memcpy(destination + length, rest, rest_length + 1);
  make_valid_utf8(destination + length, rest_length);
  return true;
}
