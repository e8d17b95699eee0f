// The attachment rule and its list in their storage form.
#include "rule_file.h"

#include <cstring>

namespace {

// Copies, compares and stores one attachment rule and the ordered list of them. A rule leaves its
// common part to rule_base and handles its two texts itself. The list writes one section per rule
// under a common list section and reads them back by enumeration. It owns one reference of each
// rule, which release_rules gives up before a load and on destruction.
constexpr char kListKey[] = "rule_list";
constexpr char kRuleKey[] = "rule_file";

// A zero-terminated text read back into at most size bytes; a missing or
// unreadable value leaves it empty.
void load_text(rule_storage* storage, rule_storage::section section, const char* key, char* text,
               unsigned size) {
  std::memset(text, 0, size);
  unsigned got = 0;
  if (!storage->get_value(key, section, text, size, &got, storage_flag::read_value, nullptr)) text[0] = '\0';
  // A stored value may fill the whole buffer without a terminator; the last byte, index 49 for
  // file_type, is therefore forced to zero.
  text[size - 1] = '\0';
}

}  // namespace

rule_file::rule_file() {
  direction = 3;
  create_id();
}

// Offers no field map; the two texts are handled by the overrides below.
const rule_field_entry* rule_file::get_field_map(int* count) const {
  if (count) *count = 0;
  return nullptr;
}

void rule_file::reset() {
  rule_base::reset();
  file_type[0] = '\0';
  file_descr[0] = '\0';
}

// A null or an object of another type fails the cast and gives false. The texts are copied only
// after the base part succeeded.
bool rule_file::assign(const serializable_object* other) {
  if (other == this) return true;
  const auto* rule = dynamic_cast<const rule_file*>(other);
  if (!rule || !rule_base::assign(other)) return false;
  std::memcpy(file_type, rule->file_type, sizeof file_type);
  std::memcpy(file_descr, rule->file_descr, sizeof file_descr);
  return true;
}

// Null and other types count as different. The texts are compared with case, so "exe" and "EXE"
// differ.
int rule_file::differs(const serializable_object* other) const {
  const auto* rule = dynamic_cast<const rule_file*>(other);
  if (!rule) return 1;
  if (std::strcmp(file_descr, rule->file_descr) != 0 || std::strcmp(file_type, rule->file_type) != 0) return 1;
  return rule_base::differs(other);
}

bool rule_file::load(rule_storage* storage, rule_storage::section section) {
  // Resetting first means a failed load leaves empty texts, not the former ones.
  reset();
  if (!rule_base::load(storage, section)) return false;
  load_text(storage, section, "file_type", file_type, sizeof file_type);
  load_text(storage, section, "file_descr", file_descr, sizeof file_descr);
  return true;
}

bool rule_file::store(rule_storage* storage, rule_storage::section section) const {
  if (!rule_base::store(storage, section)) return false;
  // The length includes the terminator: "exe" is stored as 4 bytes.
  storage->set_value("file_type", section, file_type, std::strlen(file_type) + 1, storage_flag::write_value);
  storage->set_value("file_descr", section, file_descr, std::strlen(file_descr) + 1, storage_flag::write_value);
  return true;
}

void rule_list::release_rules() {
  for (node* n = first; n; n = n->next) n->data->release();
  clear();
}

bool rule_list::load(rule_storage* storage, rule_storage::section section) {
  release_rules();
  rule_storage::section list = nullptr;
  // A missing list section is no error: the result is an empty list and true.
  if (!storage->open_section(kListKey, section, &list, storage_flag::read_value, nullptr)) return true;
  rule_storage::cursor position = -1;
  rule_storage::section item = nullptr;
  while (storage->open_section(kRuleKey, list, &item, storage_flag::enumerate_sections, &position)) {
    auto* rule = new rule_file;
    rule->load(storage, item);
    append(rule);
    storage->close_section(item);
    // A position of 0 after a read ends the enumeration; the item just read is already appended
    // and closed.
    if (position == 0) break;
  }
  storage->close_section(list);
  return true;
}

bool rule_list::store(rule_storage* storage, rule_storage::section section) const {
  rule_storage::section list = nullptr;
  if (!storage->open_section(kListKey, section, &list, storage_flag::open_for_writing, nullptr)) return false;
  bool stored = true;
  for (node* n = first; n; n = n->next) {
    rule_storage::section item = nullptr;
    if (!storage->open_section(kRuleKey, list, &item, storage_flag::add_section, nullptr)) {
      // One rule that gets no section does not stop the others; the result is then false although
      // the rest was written.
      stored = false;
      continue;
    }
    n->data->store(storage, item);
    storage->close_section(item);
  }
  storage->close_section(list);
  return stored;
}
