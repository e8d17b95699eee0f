// The store-and-load self-test of a plug-in's settings: stores a settings
// object filled with test data into an in-memory storage, loads it into a
// second one and compares the two. code tells the stage: 1 store failed,
// 2 load failed, 5 the loaded settings differ, 0 passed.
#pragma once

#include <memory>

#include "plugin_fw/selftest/unit_test_impl.h"
#include "plugin_fw/storage/rule_storage_mem.h"

// Settings: load and store (storage, section) -> bool and differs(other)
// -> int (0 equal). Fill puts the test data into the first object.
template <class Settings, void (*Fill)(Settings&)>
class unit_test_storage : public unit_test_impl {
 public:
  // name: "[<PLUG-IN>] store&load test".
  explicit unit_test_storage(const char* name) { add_case(&store_and_load, name); }

 private:
  static bool store_and_load(unit_test_impl*, int32_t* code) {
    rule_storage_mem storage;
    auto stored = std::make_unique<Settings>();
    auto loaded = std::make_unique<Settings>();
    Fill(*stored);
    *code = 1;
    if (!stored->store(&storage, nullptr)) return false;
    *code = 2;
    if (!loaded->load(&storage, nullptr)) return false;
    *code = 5;
    if (loaded->differs(stored.get()) == 0) *code = 0;
    return *code == 0;
  }
};
