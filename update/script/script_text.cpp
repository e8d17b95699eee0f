// Install script bytes to the engine's UTF-16 text.
#include "update/script/script_text.h"

#include <windows.h>

#include <climits>
#include <new>

bool script_text(const char* bytes, size_t size, std::u16string& text) {
  text.clear();
  try {
    if (size >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF && static_cast<unsigned char>(bytes[1]) == 0xFE) {
      const size_t count = (size - 2) / 2;
      text.resize(count);
      for (size_t i = 0; i < count; ++i)
        text[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 + 2 * i]) |
                                        (static_cast<unsigned char>(bytes[3 + 2 * i]) << 8));
    } else if (size > 0) {
      if (size > INT_MAX) return false;
      const int length = static_cast<int>(size);
      const int count = MultiByteToWideChar(CP_ACP, 0, bytes, length, nullptr, 0);
      if (count <= 0) return true;
      text.resize(static_cast<size_t>(count));
      MultiByteToWideChar(CP_ACP, 0, bytes, length, text.data(), count);
    }
  } catch (const std::bad_alloc&) {
    text.clear();
    return false;
  }
  // The engine reads up to the first NUL, as it would in the two-byte end.
  const size_t end = text.find(u'\0');
  if (end != std::u16string::npos) text.resize(end);
  return true;
}
