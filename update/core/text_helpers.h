// The update engine's small text helpers: sizes as text, folder paths and
// Base64, used by the download pages, the script host and the proxy.
#pragma once

#include <cstddef>
#include <cstdint>

// The size in bytes, Kb or Mb with the module's strings 177-179. The text
// lives in one static buffer, valid until the next call.
const char* format_size(uint64_t bytes);

// Creates every folder of path that cannot be entered, from the left. False
// when one cannot be created. Leaves the process's current folder in the
// last folder that could be entered.
bool create_directory(const char* path);

// Base64 of data with "\r\n" after every 76 characters and one at the end,
// then a NUL; out_length gets the length without the NUL. Returns 1, or 0
// when buffer_size (bytes) is below base64_size(length).
int base64_encode(const void* data, size_t length, char* buffer, size_t buffer_size, size_t* out_length);
// The buffer size base64_encode needs.
size_t base64_size(size_t length);
