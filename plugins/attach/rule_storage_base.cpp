// The plug-in's settings object in the host's storage: section
// "attachguard" with "EnablePlugin" and the rule list.
#include <cstring>

#include "base/trace_log.h"
#include "rule_file.h"

namespace {

// Holds an on/off switch and a list of attachment rules, and copies, compares, loads and stores
// them. The list is created with the object and refilled in place: assigning and loading both
// empty it before adding rules. Loading and storing work inside one section under the caller's
// parent, which must be opened first and is closed again once it was opened, even when clearing it
// fails.
constexpr char kSection[] = "attachguard";
constexpr char kEnabledKey[] = "EnablePlugin";

}  // namespace

rule_storage_base::rule_storage_base() : rules(new rule_list) {}

rule_storage_base::~rule_storage_base() {
  rules->release();
}

void rule_storage_base::reset() {
  enabled = 1;
  rules->release_rules();
}

bool rule_storage_base::assign(const serializable_object* other) {
  const auto* settings = dynamic_cast<const rule_storage_base*>(other);
  if (!settings) return false;
  // The list is emptied below before it is refilled, so assigning an object to itself would lose
  // its rules.
  if (settings == this) return true;
  enabled = settings->enabled;
  rules->release_rules();
  for (auto* n = settings->rules->first; n; n = n->next) {
    auto* copy = new rule_file;
    copy->assign(n->data);
    rules->append(copy);
  }
  return true;
}

int rule_storage_base::differs(const serializable_object* other) const {
  const auto* settings = dynamic_cast<const rule_storage_base*>(other);
  if (!settings) return 0;
  auto* mine = rules->first;
  auto* theirs = settings->rules->first;
  // The lists are walked in step, so order counts: "exe", "vbs" against "vbs", "exe" is a change.
  for (; mine && theirs; theirs = theirs->next, mine = mine->next) {
    if (std::strcmp(mine->data->file_descr, theirs->data->file_descr) != 0 ||
        std::strcmp(mine->data->file_type, theirs->data->file_type) != 0 ||
        mine->data->rule_base::differs(theirs->data))
      return 1;
  }
  // A rule added or removed at the end is a change, whichever side asks.
  return mine || theirs ? 1 : 0;
}

bool rule_storage_base::load(rule_storage* storage, rule_storage::section parent) {
  // Emptied before the section is opened: a load that fails there leaves no rules, while the
  // switch keeps its value.
  rules->release_rules();
  rule_storage::section section = nullptr;
  if (!storage->open_section(kSection, parent, &section, storage_flag::read_value, nullptr)) return false;
  storage->get_value(kEnabledKey, section, &enabled, 1, nullptr, storage_flag::read_value, nullptr);
  rules->load(storage, section);
  storage->close_section(section);
  return true;
}

bool rule_storage_base::store(rule_storage* storage, rule_storage::section parent) const {
  rule_storage::section section = nullptr;
  if (!storage->open_section(kSection, parent, &section, storage_flag::open_for_writing, nullptr)) {
    trace_log::write("attachguard.log", "[rule_storage_base::store] error:%d/%08d", 1, static_cast<int>(GetLastError()));
    return false;
  }
  // Clears what an earlier store left, so a rule removed since then does not return with the next
  // load.
  if (!storage->delete_section(section, storage_delete::everything)) {
    trace_log::write("attachguard.log", "[rule_storage_base::store] error:%d/%08d", 2, static_cast<int>(GetLastError()));
    storage->close_section(section);
    return false;
  }
  rules->store(storage, section);
  storage->set_value(kEnabledKey, section, &enabled, 1, storage_flag::write_value);
  storage->close_section(section);
  return true;
}
