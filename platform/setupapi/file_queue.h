// A SetupAPI file queue: the operations queued, and what its commits left
// for the restart.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <setupapi.h>

#include "core/handles.h"

namespace hb::setup {

struct queued_copy {
  std::string source, target;
  DWORD style = 0;
};

class file_queue : public kobject {
 public:
  std::vector<queued_copy> copies;
  std::vector<std::string> deletes;
  bool delayed = false;  // an operation waits for the restart
};

std::shared_ptr<file_queue> queue_of(HSPFILEQ handle);

// Path parts joined with one separator; empty parts left out.
std::string join_path(const std::string& a, const std::string& b);

}  // namespace hb::setup
