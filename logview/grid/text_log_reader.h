// Reading a text log: a TAB-separated file whose first line may be the "!"
// header line of the captions. Used by the grid's text logs and the fuzz
// target of text logs.
#pragma once

#include <cstdio>
#include <memory>
#include <string_view>
#include <string>
#include <vector>

#include "grid/row_cache.h"

struct text_log_contents {
  // The first line's tokens: the captions when header is set, else the
  // first row's texts. Their number is the number of columns; a row holds
  // at most that many cells, the ones its line has.
  std::vector<std::string> captions;
  bool header = false;
  std::vector<std::unique_ptr<row_cache>> rows;
};

// Reads the file from where it stands to its end.
void read_text_log_contents(FILE* file, text_log_contents& out);
// A row of the line's first count tokens, one cell each; null for count
// below 1.
std::unique_ptr<row_cache> make_text_log_row(std::string_view line, int count);
