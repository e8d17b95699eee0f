// bench-libs: attachguard_settings
// Encoded attachment names: 1,000,000 decodes (10,000 different names, B
// and Q words in koi8-r, utf-8, windows-1251 and ISO-2022-JP, each decoded
// 100 times) through decode_mail_string, against a baseline that decodes
// the same Base64 and Q payloads with a plain loop and makes, per word, the
// same MultiByteToWideChar and WideCharToMultiByte calls on the same code
// pages (the ISO-2022-JP words through the same decoder) (≤ 2×). Each side
// is the fastest of five rounds; "ratio" is decode_mail_string's time over
// the baseline's, "limit" the most it may be.
#include <benchmark/benchmark.h>

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/trace_log.h"
#include "bench_root.h"
#include "mail_decode.h"

namespace {

// make_names prepares the whole input before a clock starts: bytes_in turns a text into its code
// page's bytes, base64_of or q_of turns those into a payload, and a prepared_name keeps the
// finished encoded word beside its parts. BM_DecodeMailString then times two passes over that list
// in turn, decode_mail_string reading the finished word and plain_decode reading the parts. Each
// side adds up the bytes it decoded, and a difference between the two totals turns the result into
// an error.
constexpr int kNames = 10000;
constexpr int kRepeats = 100;
constexpr int kRounds = 5;
// Words with this code page take their own path: bytes_in builds them from literal bytes,
// make_names gives them no Cyrillic prefix, and plain_decode sends them through
// iso2022jp_to_unicode.
constexpr UINT kIso2022Jp = 50220;

template <class F>
double seconds_of(F&& work) {
  auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// One name as the baseline holds it: the payload between "?B?" or "?Q?" and
// "?=", its encoding and code page.
struct prepared_name {
  std::string value;  // the whole encoded word
  std::string payload;
  bool base64;
  UINT code_page;
};

// Three bytes make 24 bits, read out as four 6-bit digits from the top: "exe" is 0x657865, giving
// 25, 23, 33, 37 and so "ZXhl".
std::string base64_of(const std::string& bytes) {
  static const char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  size_t i = 0;
  // Written as i + 2 < size because size() - 2 would wrap round for inputs shorter than two bytes.
  for (; i + 2 < bytes.size(); i += 3) {
    const unsigned v = (static_cast<unsigned char>(bytes[i]) << 16) | (static_cast<unsigned char>(bytes[i + 1]) << 8) |
                       static_cast<unsigned char>(bytes[i + 2]);
    for (int s = 18; s >= 0; s -= 6) out += kDigits[(v >> s) & 63];
  }
  // One or two bytes are left over; the missing low bits count as zero and '=' fills the group to
  // four, so a lone "e" becomes "ZQ==".
  if (i < bytes.size()) {
    unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
    if (i + 1 < bytes.size()) v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
    out += kDigits[(v >> 18) & 63];
    out += kDigits[(v >> 12) & 63];
    out += i + 1 < bytes.size() ? kDigits[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

// A space travels as '_', so a real '_' has to be escaped, as do '=' and '?', which are part of
// the syntax. The byte 0xCF becomes "=CF". The loop variable is unsigned so that bytes from 0x80
// up print as two hex digits and fit hex with its terminator.
std::string q_of(const std::string& bytes) {
  std::string out;
  char hex[4];
  for (unsigned char c : bytes) {
    if (c == ' ') {
      out += '_';
    } else if (c < 0x80 && c > 0x20 && c != '=' && c != '?' && c != '_') {
      out += static_cast<char>(c);
    } else {
      std::snprintf(hex, sizeof hex, "=%02X", c);
      out += hex;
    }
  }
  return out;
}

// The name's bytes in the charset's code page.
std::string bytes_in(UINT code_page, const std::u16string& text) {
  // The first escape switches to the two-byte set for two characters held in four bytes, the
  // second returns to ASCII. Copying the UTF-16 units into chars loses nothing only while the text
  // is plain ASCII.
  if (code_page == kIso2022Jp) return "\x1b$BF|K\\\x1b(B" + std::string(text.begin(), text.end());
  const int size = WideCharToMultiByte(code_page, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                       nullptr, nullptr);
  std::string out(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(code_page, 0, text.data(), static_cast<int>(text.size()), out.data(), size, nullptr, nullptr);
  return out;
}

std::vector<prepared_name> make_names() {
  const struct {
    const char* charset;
    UINT code_page;
  } charsets[] = {{"koi8-r", 20866}, {"utf-8", CP_UTF8}, {"windows-1251", 1251}, {"ISO-2022-JP", kIso2022Jp}};
  std::vector<prepared_name> names;
  for (int i = 0; i < kNames; ++i) {
    const auto& c = charsets[i % 4];
    // The charset changes with every name and the encoding with every fourth, so eight names in a
    // row cover all eight pairs. Name 5, for example, is utf-8 in Q.
    const bool base64 = (i / 4) % 2 == 0;
    std::u16string text;
    if (c.code_page != kIso2022Jp) text = u"\u041E\u0442\u0447\u0451\u0442 ";  // "Отчёт "
    for (char ch : "report" + std::to_string(i) + ".exe") text += static_cast<char16_t>(ch);
    const std::string bytes = bytes_in(c.code_page, text);
    prepared_name n;
    n.payload = base64 ? base64_of(bytes) : q_of(bytes);
    n.base64 = base64;
    n.code_page = c.code_page;
    n.value = std::string("=?") + c.charset + (base64 ? "?B?" : "?Q?") + n.payload + "?=";
    names.push_back(std::move(n));
  }
  return names;
}

// Anything outside the alphabet, the padding '=' included, gives -1, which plain_decode skips.
int plain_base64_value(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  return c == '+' ? 62 : c == '/' ? 63 : -1;
}

// Does no checking: it counts on the hex digits q_of writes. Setting bit 0x20 folds the case, so
// 'F' gives 15.
int plain_hex(char c) {
  return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10;
}

// The baseline's word: the payload decoded, then converted as the plug-in
// converts it.
size_t plain_decode(const prepared_name& n, char* bytes, WCHAR* wide, char* out) {
  size_t count = 0;
  const std::string& p = n.payload;
  if (n.base64) {
    // Within a group, held is 6, 4, 2 and 0 after the four digits, so every digit but the first
    // completes a byte. The 2 or 4 bits left over before padding never reach 8 and are dropped.
    // Older bits stay above the wanted byte until the mask removes them.
    unsigned bits = 0, held = 0;
    for (char c : p) {
      const int v = plain_base64_value(c);
      if (v < 0) continue;
      bits = (bits << 6) | static_cast<unsigned>(v);
      held += 6;
      if (held >= 8) {
        held -= 8;
        bytes[count++] = static_cast<char>((bits >> held) & 0xFF);
      }
    }
  } else {
    for (size_t i = 0; i < p.size(); ++i) {
      if (p[i] == '_') {
        bytes[count++] = ' ';
      } else if (p[i] == '=') {
        // Reads two characters past the '=' without a bounds check, which holds because q_of
        // writes both. "=CF" gives 12 * 16 + 15 = 207, or 0xCF.
        bytes[count++] = static_cast<char>(plain_hex(p[i + 1]) * 16 + plain_hex(p[i + 2]));
        i += 2;
      } else {
        bytes[count++] = p[i];
      }
    }
  }
  bytes[count] = '\0';
  int chars;
  if (n.code_page == kIso2022Jp) {
    // The count includes the terminator written above, so the loop below takes trailing zeros off
    // again before the length goes to WideCharToMultiByte.
    chars = iso2022jp_to_unicode(reinterpret_cast<const unsigned char*>(bytes), static_cast<int>(count + 1), wide, 512);
    while (chars > 0 && wide[chars - 1] == 0) --chars;
  } else {
    // The first call only asks for the length, and the second passes that as its limit instead of
    // the caller's 512. The longest name here needs 20 units; much longer texts would need a
    // larger buffer.
    chars = MultiByteToWideChar(n.code_page, 0, bytes, static_cast<int>(count), nullptr, 0);
    chars = MultiByteToWideChar(n.code_page, 0, bytes, static_cast<int>(count), wide, chars);
  }
  int size = WideCharToMultiByte(CP_ACP, 0, wide, chars, nullptr, 0, nullptr, nullptr);
  size = WideCharToMultiByte(CP_ACP, 0, wide, chars, out, size, nullptr, nullptr);
  out[size] = '\0';
  return static_cast<size_t>(size);
}

void BM_DecodeMailString(benchmark::State& state) {
  trace_log::set_flags(0);
  const std::vector<prepared_name> names = make_names();
  char decoded[1024], bytes[1024], plain[1024];
  WCHAR wide[512];
  size_t decoded_bytes = 0, plain_bytes = 0;
  // Larger than a round can take, so the first round's time replaces it.
  double decode_seconds = 1e30, baseline_seconds = 1e30;
  for (auto _ : state) {
    for (int round = 0; round < kRounds; ++round) {
      // Cleared in each round, so that the totals compared after the loop are those of one round
      // on either side.
      decoded_bytes = 0;
      decode_seconds = std::min(decode_seconds, seconds_of([&] {
        for (int r = 0; r < kRepeats; ++r)
          for (const prepared_name& n : names) {
            decode_mail_string(n.value.c_str(), decoded, sizeof decoded);
            // The length is taken inside the timed work, and using it keeps the output needed;
            // plain_decode returns its length instead.
            decoded_bytes += std::strlen(decoded);
          }
      }));
      plain_bytes = 0;
      baseline_seconds = std::min(baseline_seconds, seconds_of([&] {
        for (int r = 0; r < kRepeats; ++r)
          for (const prepared_name& n : names) plain_bytes += plain_decode(n, bytes, wide, plain);
      }));
    }
    state.SetIterationTime(decode_seconds);
  }
  // Compares total lengths, not the texts themselves.
  if (decoded_bytes != plain_bytes) state.SkipWithError("the two sides decoded different texts");
  state.counters["names"] = static_cast<double>(kNames) * kRepeats;
  state.counters["ns_per_name"] = decode_seconds * 1e9 / (kNames * kRepeats);
  state.counters["baseline_ns"] = baseline_seconds * 1e9 / (kNames * kRepeats);
  state.counters["ratio"] = decode_seconds / baseline_seconds;
  state.counters["limit"] = 2.0;
}
// One iteration is enough because the rounds are repeated inside it; the reported time is the one
// given to SetIterationTime, the fastest decode round.
BENCHMARK(BM_DecodeMailString)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  bench_root root;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
