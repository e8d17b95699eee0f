// The module's self-test export get_test_collection: the settings' store-and-load test.
#include <new>

#include "plugin_fw/rules/rule_texts.h"
#include "plugin_fw/selftest/unit_test_storage.h"
#include "rule_file.h"

namespace {

// Turns a table of four fixed rules into the data of a storage test and exports that test in a
// collection. fill_test_rules is a template argument of attach_storage_test, so the test reaches
// it through its type and get_test_collection never calls it.
struct test_rule {
  GUID id;
  const char16_t* name;
  const char16_t* description;
  const char16_t* category;
  uint32_t actions;
  uint32_t direction;
  const char* file_descr;
  const char* file_type;
};

// The rules differ from one another in every column, so a mix-up between two of them changes a
// value.
const test_rule kRules[] = {
    {{0x4b1f6a01, 0x5c2e, 0x4d7a, {0x9e, 0x10, 0x3a, 0x5b, 0x7c, 0x21, 0x8d, 0x01}}, u"rule_name1", u"descr#3",
     u"cat33", 0, 434, "file_desc1", "file_typ1"},
    {{0x4b1f6a02, 0x5c2e, 0x4d7a, {0x9e, 0x10, 0x3a, 0x5b, 0x7c, 0x21, 0x8d, 0x02}}, u"rule_name2", u"descr#5",
     u"cat35", 2, 432, "file_desc2", "file_typ2"},
    {{0x4b1f6a03, 0x5c2e, 0x4d7a, {0x9e, 0x10, 0x3a, 0x5b, 0x7c, 0x21, 0x8d, 0x03}}, u"rule_name3", u"descr#4",
     u"cat37", 4, 436, "file_desc3", "file_typ3"},
    {{0x4b1f6a04, 0x5c2e, 0x4d7a, {0x9e, 0x10, 0x3a, 0x5b, 0x7c, 0x21, 0x8d, 0x04}}, u"rule_name4", u"descr#6",
     u"cat39", 6, 438, "file_desc4", "file_typ4"},
};

void fill_test_rules(rule_storage_base& settings) {
  for (const test_rule& r : kRules) {
    auto* rule = new rule_file;
    rule->rule_id = r.id;
    // The table has no column for this mask, so all four rules carry 0.
    rule->enable_mask = 0;
    rule->name = copy_rule_text(r.name);
    rule->description = copy_rule_text(r.description);
    rule->category = copy_rule_text(r.category);
    rule->actions = r.actions;
    rule->direction = r.direction;
    safe_mbsnbcpy(rule->file_descr, r.file_descr, rule_file::file_descr_size);
    safe_mbsnbcpy(rule->file_type, r.file_type, rule_file::file_type_size);
    // The list receives the raw pointer; this function neither keeps nor deletes the rule.
    settings.rules->append(rule);
  }
}

using attach_storage_test = unit_test_storage<rule_storage_base, &fill_test_rules>;

}  // namespace

HB_EXPORT unit_test_collection* get_test_collection() {
  auto* collection = new (std::nothrow) unit_test_collection_impl;
  if (!collection) return nullptr;
  auto* test = new (std::nothrow) attach_storage_test("[ATTACHGUARD] store&load test");
  // If this allocation fails the collection is still returned, without the test; null means that
  // the collection itself could not be made.
  if (test) collection->add(test);
  return collection;
}
