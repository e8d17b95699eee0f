// Scrambling passwords into printable text and back.
#include "update/settings/scrambler.h"

#include <cstdint>
#include <cstring>

namespace {

constexpr char kAlphabet[] = "Qw3Er5Ty7Ui9Op1As2Df4Gh6Jk8Lz0XcVbNmMqWeRtYuIoPaSdFgHjKlZxCvBn_-";
constexpr uint32_t kSeed = 0x5EC2A7F1u;
constexpr uint32_t kStep = 0x9E3779B9u;
// The older form combines each character with this.
constexpr char kOldKey = 0x0B;
// Two characters of length, then six per 32-bit group.
constexpr size_t kLengthChars = 2;
constexpr size_t kGroupChars = 6;
constexpr size_t kMaxPlain = 4095;

int index_of(char c) {
  const char* at = c ? std::strchr(kAlphabet, c) : nullptr;
  return at ? static_cast<int>(at - kAlphabet) : -1;
}

// Each group's key comes from the previous scrambled group.
uint32_t next_key(uint32_t key, uint32_t scrambled) { return (key ^ scrambled) * kStep + 0x3C6EF372u; }

}  // namespace

std::string scramble_text(const std::string& plain) {
  std::string text = plain.substr(0, kMaxPlain);
  const uint32_t length = static_cast<uint32_t>(text.size());
  std::string out;
  out += kAlphabet[length & 63];
  out += kAlphabet[(length >> 6) & 63];
  uint32_t key = kSeed ^ (length * kStep);
  // An empty text still fills one group, so that every stored value has
  // the length the reader expects.
  const size_t groups = length ? (length + 3) / 4 : 1;
  for (size_t g = 0; g < groups; ++g) {
    const size_t i = g * 4;
    uint32_t group = 0;
    for (size_t b = 0; b < 4 && i + b < length; ++b) group |= uint32_t{static_cast<uint8_t>(text[i + b])} << (8 * b);
    uint32_t scrambled = group ^ key;
    for (size_t c = 0; c < kGroupChars; ++c) out += kAlphabet[(scrambled >> (6 * c)) & 63];
    key = next_key(key, scrambled);
  }
  return out;
}

std::string unscramble_text(const std::string& stored) {
  if (!stored.empty() && stored[0] == '~') {
    std::string plain = stored.substr(1);
    for (char& c : plain) c = static_cast<char>(c ^ kOldKey);
    return plain;
  }
  if (stored.size() < kLengthChars + kGroupChars) return {};
  int low = index_of(stored[0]), high = index_of(stored[1]);
  if (low < 0 || high < 0) return {};
  const uint32_t length = static_cast<uint32_t>(low | (high << 6));
  const size_t groups = length ? (length + 3) / 4 : 1;
  if (stored.size() != kLengthChars + groups * kGroupChars) return {};
  uint32_t key = kSeed ^ (length * kStep);
  std::string plain;
  for (size_t g = 0; g < groups; ++g) {
    uint64_t scrambled = 0;
    for (size_t c = 0; c < kGroupChars; ++c) {
      int v = index_of(stored[kLengthChars + g * kGroupChars + c]);
      if (v < 0) return {};
      scrambled |= uint64_t(v) << (6 * c);
    }
    // Six characters carry 36 bits: the top four must be clear.
    if (scrambled >> 32) return {};
    uint32_t group = static_cast<uint32_t>(scrambled) ^ key;
    for (size_t b = 0; b < 4 && plain.size() < length; ++b) plain += static_cast<char>(group >> (8 * b));
    key = next_key(key, static_cast<uint32_t>(scrambled));
  }
  return plain;
}
