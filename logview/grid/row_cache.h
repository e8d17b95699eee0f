// One row of cell texts and icons that the grid keeps: a row of the pool
// filled on cache hints, and the rows of the live log and of text logs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class row_cache {
 public:
  virtual ~row_cache() = default;
  // Empties the row and makes room for columns cells.
  void reset(int32_t row_number, int columns) {
    row = row_number;
    record_id = -1;
    texts.assign(columns, std::string());
    icons.assign(columns, -1);
  }

  int32_t row = -1;        // list-view row, -1 while the entry holds none
  int32_t record_id = -1;  // -1 when not read
  bool valid = true;
  std::vector<std::string> texts;
  std::vector<int32_t> icons;
};
