// Base64 in lines of 76 characters.
#include "update/core/text_helpers.h"

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr size_t kLine = 76;

}  // namespace

// An upper bound: four characters per started group of three bytes, two for each line break, and
// three for the closing line end and zero. 57 bytes give 76 + 2 + 3 = 81.
size_t base64_size(size_t length) {
  size_t encoded = 4 * ((length + 2) / 3);
  return encoded + (2 * encoded) / kLine + 3;
}

// Returns 0 with nothing written when the buffer is smaller than base64_size. Empty input gives
// just a line end.
int base64_encode(const void* data, size_t length, char* buffer, size_t buffer_size, size_t* out_length) {
  if (!buffer || buffer_size < base64_size(length) || (!data && length)) return 0;
  const auto* in = static_cast<const unsigned char*>(data);
  size_t out = 0;
  size_t column = 0;
  auto put = [&](char c) {
    buffer[out++] = c;
    if (++column == kLine) {
      buffer[out++] = '\r';
      buffer[out++] = '\n';
      column = 0;
    }
  };
  for (size_t i = 0; i < length; i += 3) {
    size_t left = length - i;
    unsigned group = in[i] << 16;
    if (left > 1) group |= in[i + 1] << 8;
    if (left > 2) group |= in[i + 2];
    put(kAlphabet[(group >> 18) & 63]);
    put(kAlphabet[(group >> 12) & 63]);
    // Missing bytes count as zero bits and their characters become "=": the single byte 0x4D gives
    // "TQ==".
    put(left > 1 ? kAlphabet[(group >> 6) & 63] : '=');
    put(left > 2 ? kAlphabet[group & 63] : '=');
  }
  // Written even after a full line, so 57 bytes end in two line ends.
  buffer[out++] = '\r';
  buffer[out++] = '\n';
  buffer[out] = 0;
  // The terminating zero is not counted.
  if (out_length) *out_length = out;
  return 1;
}
