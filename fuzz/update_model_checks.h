// What every update description model read from any text keeps: fields in
// their bounds, plain component file names, links into the model only.
#pragma once

#include "fuzz_support.h"
#include "update/parser/update_parser.h"

namespace hbfuzz {

inline bool in_model(const CUpdateParser& parser, const update_component* c) {
  for (const auto& own : parser.components)
    if (own.get() == c) return true;
  return false;
}

inline void check_update_model(const CUpdateParser& parser) {
  for (const auto& c : parser.components) {
    HB_FUZZ_CHECK(c->file_name.size() <= kComponentFileNameMax);
    HB_FUZZ_CHECK(is_plain_file_name(c->file_name));
    HB_FUZZ_CHECK(c->description.size() <= 49);
    HB_FUZZ_CHECK(c->required.size() <= c->required_ids.size());
    for (const update_component* r : c->required) HB_FUZZ_CHECK(in_model(parser, r));
  }
  for (const auto& a : parser.applications) {
    HB_FUZZ_CHECK(a->title.size() <= 29 && a->exec.size() <= 49 && a->exec_to_find.size() <= 49);
    for (const update_component* c : a->components) HB_FUZZ_CHECK(in_model(parser, c));
  }
}

}  // namespace hbfuzz
