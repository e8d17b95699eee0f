// One compiled text: its source, declarations and global code. Made by the
// parser, added to the namespace and run by the engine.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ast.h"

namespace hb::script {

struct declared_name {
  std::u16string name;
  int line = 0;
  int column = 0;
};

struct program {
  std::shared_ptr<const source_text> source;
  std::vector<std::shared_ptr<const procedure>> procedures;
  std::vector<declared_name> variables;
  std::vector<std::pair<declared_name, value>> constants;
  block code;
};

}  // namespace hb::script
