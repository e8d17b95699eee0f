// What a log viewer in another process writes into the registration and
// request sections, read with every text and length bounded by its field,
// and the guard a request's statement passes. Used by log_access and by the
// sections' fuzz target.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct registration_entry {
  uint32_t window = 0;
  uint32_t flags = 0;
  bool registering = false;
  std::string table;
};

struct request_entry {
  uint32_t window = 0;
  std::string statement;
  std::vector<uint8_t> payload;
};

// Each reads a whole section: registration_layout::size and
// request_layout::size bytes.
registration_entry read_registration(const uint8_t* section);
request_entry read_request(const uint8_t* section);

// Whether a request's statement may run: one select, nothing after it
// outside its string literals.
bool is_single_select(const char* statement);
