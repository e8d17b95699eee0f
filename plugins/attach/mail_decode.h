// Turning mail header values with encoded words ("=?charset?B|Q?text?=")
// into UTF-8 text, and the ISO-2022-JP family into UTF-16.
#pragma once

#include <windows.h>

#include <cstddef>

// Decodes a whole header value into destination (capacity bytes, always
// NUL-terminated). False when the value did not fit: the destination then
// holds what was written before.
bool decode_mail_string(const char* source, char* destination, size_t capacity);

// Decodes one encoded word given without its "=?" and "?=".
bool decode_encoded_word(const char* word, size_t length, char* destination, size_t capacity);

// Converts ISO-2022-JP bytes into UTF-16; the number of characters written,
// or 0 with ERROR_INSUFFICIENT_BUFFER or ERROR_OUTOFMEMORY.
int iso2022jp_to_unicode(const unsigned char* bytes, int count, WCHAR* destination, int capacity);

// Replaces each byte that is not part of a valid UTF-8 sequence by "?".
void make_valid_utf8(char* text, size_t length);
