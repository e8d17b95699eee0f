// The host's own connection log: a table of its design in the engine's
// database, a matching view in "presets.ini", and a writer that adds
// synthetic connection records as a firewall logs connections.
#pragma once

#include <cstdint>
#include <string>

#include "interfaces/harbelt_data.h"
#include "interfaces/harbelt_log.h"

constexpr const char* connection_table = "hb_connections";

// Writes the log view section into presets.ini in folder unless it is there.
void write_connection_preset(const std::string& folder);
// Creates the table unless the engine has it; false on failure.
bool ensure_connection_table(harbelt_data2* data);

class connection_log_writer {
 public:
  explicit connection_log_writer(harbelt_data2* data) : data(data) {}
  ~connection_log_writer() { close(); }
  bool open();
  void close();
  bool is_open() const { return records != nullptr; }
  // Adds the n-th synthetic record; false when it could not be written.
  bool write(uint32_t n);

 private:
  harbelt_data2* data;
  harbelt_log2* records = nullptr;
};
