// Fuzz target: a module's resource area as the base library loads it at
// start-up: the directory tree, each resource's template, and the rewrite
// of the area with the resources that no longer fit moved out. A rewritten
// area loads again with the same numbered resources.
#include <map>

#include "base/resources/resource_set.h"
#include "fuzz_support.h"
#include "resource_image_fixture.h"

namespace {

std::map<WORD, size_t> numbered_resources(const _resource_set& set) {
  std::map<WORD, size_t> counts;
  for (auto* t = set.directories.first(); t; t = set.directories.next(t)) {
    auto& items = t->value->items;
    for (auto* n = items.first(); n; n = items.next(n))
      if (n->key.is_number()) ++counts[t->key.number()];
  }
  return counts;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  hbfuzz::use_private_root();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static hbfuzz::fuzz_image image;
  if (!image.base()) return 0;
  const resource_image placed = image.place(data, size);
  _resource_set set;
  set.load_image(placed);
  const std::map<WORD, size_t> loaded = numbered_resources(set);
  set.expand_all_macros();
  const bool rebuilt = set.rebuild_module_resources(placed, image) != nullptr;
  set.clear();
  if (!rebuilt || set.overflow_block()) return 0;
  // Without an overflow block every resource is in the area again.
  _resource_set again;
  again.load_image(placed);
  HB_FUZZ_CHECK(numbered_resources(again) == loaded);
  return 0;
}
