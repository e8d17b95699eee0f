// Texts and text lists on streams and in files, and the text list look-ups.
#include <algorithm>
#include <cstring>
#include <string>

#include "plugin_fw/storage/string_forms.h"

namespace {

// Texts are read in pieces: a length that the data does not back up costs
// no more memory than the data there is.
constexpr uint32_t kPiece = 64 * 1024;

// read_some answers how many bytes it got; one short piece ends the reading with the text emptied.
// A length of 100000 is asked for as 65536 and then 34464 bytes.
template <class ReadSome>
bool read_text(uint32_t length, CString& text, ReadSome read_some) {
  std::string read;
  while (read.size() < length) {
    const uint32_t want = std::min<uint32_t>(kPiece, length - static_cast<uint32_t>(read.size()));
    const size_t at = read.size();
    read.resize(at + want);
    const uint32_t got = read_some(read.data() + at, want);
    read.resize(at + got);
    if (got < want) {
      text.Empty();
      return false;
    }
  }
  // The text ends at its first NUL: this drops the one write_string appends, and also whatever
  // follows a NUL inside the data.
  text = CString(read.c_str(), static_cast<int>(std::strlen(read.c_str())));
  return true;
}

bool read_u32(byte_stream& stream, uint32_t& value) {
  return stream.Read(&value, sizeof value) == sizeof value;
}

}  // namespace

UINT memory_stream::Read(void* buffer, UINT count) {
  // read_at is open to callers and may lie past the end; the min keeps the subtraction from
  // wrapping, and such a read answers 0.
  const size_t left = bytes.size() - std::min(read_at, bytes.size());
  const UINT n = static_cast<UINT>(std::min<size_t>(count, left));
  if (n) std::memcpy(buffer, bytes.data() + read_at, n);
  read_at += n;
  return n;
}

void memory_stream::Write(const void* buffer, UINT count) {
  const auto* from = static_cast<const unsigned char*>(buffer);
  bytes.insert(bytes.end(), from, from + count);
}

void write_string(byte_stream& stream, const CString& text) {
  const uint32_t length = static_cast<uint32_t>(text.GetLength());
  stream.Write(&length, sizeof length);
  // The text "abc" becomes the length 3 and four bytes, the NUL included. An empty text is the
  // length 0 alone, so read_string must not look for a NUL after it.
  if (length > 0) stream.Write(static_cast<LPCTSTR>(text), length + 1);
}

bool read_string(byte_stream& stream, CString& text) {
  uint32_t length = 0;
  if (!read_u32(stream, length)) {
    text.Empty();
    return false;
  }
  if (length == 0) {
    text.Empty();
    return true;
  }
  // The text comes with its NUL.
  if (length == UINT32_MAX) {
    // Here length + 1 would wrap to 0, and the text would pass for an empty one read in full.
    text.Empty();
    return false;
  }
  return read_text(length + 1, text, [&](char* to, uint32_t n) { return stream.Read(to, n); });
}

void write_string_array(byte_stream& stream, const CStringArray& texts) {
  const uint32_t count = static_cast<uint32_t>(texts.GetSize());
  stream.Write(&count, sizeof count);
  for (INT_PTR i = 0; i < texts.GetSize(); ++i) write_string(stream, texts[i]);
}

bool read_string_array(byte_stream& stream, CStringArray& texts) {
  texts.RemoveAll();
  uint32_t count = 0;
  if (!read_u32(stream, count)) return false;
  // The count reserves no memory: one larger than the data backs up ends at the first text that
  // cannot be read.
  for (uint32_t i = 0; i < count; ++i) {
    CString text;
    if (!read_string(stream, text)) return false;
    texts.Add(text);
  }
  return true;
}

void write_8_bytes(byte_stream& stream, const void* data) {
  stream.Write(data, 8);
}

bool read_8_bytes(byte_stream& stream, void* data) {
  return stream.Read(data, 8) == 8;
}

bool read_string_from_file(HANDLE file, CString& text) {
  uint32_t length = 0;
  DWORD got = 0;
  if (!ReadFile(file, &length, sizeof length, &got, nullptr) || got != sizeof length) {
    text.Empty();
    return false;
  }
  // The length is exact here, with no NUL counted on top as in read_string. A failed ReadFile
  // counts as 0 bytes, which read_text treats like the end of the file.
  return read_text(length, text, [&](char* to, uint32_t n) {
    DWORD read = 0;
    return ReadFile(file, to, n, &read, nullptr) ? static_cast<uint32_t>(read) : 0u;
  });
}

// A null text is looked up as the empty one.
INT_PTR find_string(const CStringArray& texts, LPCTSTR text) {
  for (INT_PTR i = 0; i < texts.GetSize(); ++i)
    if (std::strcmp(texts[i], text ? text : "") == 0) return i;
  return -1;
}

INT_PTR add_unique_string(CStringArray& texts, LPCTSTR text) {
  const INT_PTR found = find_string(texts, text);
  return found >= 0 ? found : texts.Add(text);
}
