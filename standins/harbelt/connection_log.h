// The host's own connection log: a table of its design in the engine's
// database with the lookup tables its columns refer to (processes, host
// names, reasons), a matching view in "presets.ini", and a writer that adds
// synthetic connection records as a firewall logs connections.
#pragma once

#include <cstdint>
#include <string>

#include "interfaces/harbelt_data.h"
#include "interfaces/harbelt_log.h"

constexpr const char* connection_table = "hb_connections";

// Writes the log view section and its column definitions into
// presets.ini in folder.
void write_connection_preset(const std::string& folder);
// Creates the log table or adds the columns it lacks, and fills the lookup
// tables anew; false on failure.
bool ensure_connection_tables(harbelt_data2* data);

class connection_log_writer {
 public:
  explicit connection_log_writer(harbelt_data2* data) : data(data) {}
  ~connection_log_writer() { close(); }
  bool open();
  void close();
  bool is_open() const { return records != nullptr; }
  // Adds the n-th synthetic record; false when it could not be written.
  bool write(uint32_t n);
  // Makes every record written so far visible to other processes, which
  // the driver otherwise does a moment later; false when it could not.
  bool settle();
  // Changes the record written back records before the newest one (0: the
  // newest); false when there is none or it could not be changed.
  bool change_earlier(uint32_t back);

  // The date of record 0, the n-th one n seconds later; 0: each record
  // takes the clock's time.
  double first_time = 0;

 private:
  harbelt_data2* data;
  harbelt_log2* records = nullptr;
};
