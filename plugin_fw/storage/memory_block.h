// The byte buffer of the in-memory settings storage: every value's bytes lie
// in this one block, which only grows.
#pragma once

#include <cstdint>

struct memory_block {
  uint8_t* bytes = nullptr;  // owned, null while empty
  uint32_t capacity = 0;
  uint32_t used = 0;

  memory_block() = default;
  memory_block(const memory_block&) = delete;
  memory_block& operator=(const memory_block&) = delete;
  ~memory_block();

  // Places size bytes (a copy of data, or zeros when it is null) after the
  // used ones and answers their offset through offset; false when the count
  // would not fit in 32 bits or memory runs out, leaving the block as it was.
  bool append(const void* data, uint32_t size, uint32_t* offset);
};
