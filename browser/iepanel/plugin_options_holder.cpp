// The active-content options: the column list, its records and the .ini
// sections that keep the choice.
#include "plugin_options_holder.h"

#include <cstdlib>
#include <cstring>

#include "base/ini.h"
#include "module_state.h"

namespace {

constexpr const char* visible_section = "Active content";
constexpr const char* position_section = "Active content pos";

struct option_row {
  int name, second_text, command;
  bool visible;
};
// Row order is the built-in order. The commands must stay in the runs 1009-1012 and 1022-1029 that
// option_state_index maps, and the names in 121-124 and 149-156, which the pane's commands derive
// from the state entry.
constexpr option_row option_table[] = {
    {121, 137, 1009, true},  {122, 138, 1010, true},  {123, 139, 1011, true},
    {124, 140, 1012, true},  {149, 157, 1022, false}, {150, 158, 1023, false},
    {151, 159, 1024, false}, {152, 160, 1025, false}, {153, 161, 1026, false},
    {154, 162, 1027, false}, {155, 163, 1028, false}, {156, 164, 1029, false},
};

// Positions are list indexes plus one, so that null ends the walk.
COLS_POSITION position_at(size_t index) {
  return reinterpret_cast<COLS_POSITION>(index + 1);
}
size_t index_of(COLS_POSITION position) {
  // Null would wrap round to the largest size_t, so callers test for it before they use the index.
  return reinterpret_cast<size_t>(position) - 1;
}

std::string load_text(HINSTANCE instance, int id) {
  std::string text(256, '\0');
  for (;;) {
    const int length = LoadStringA(instance, id, text.data(), static_cast<int>(text.size()));
    if (length <= 0) return {};
    // A text that fills the buffer may have been cut, so it is loaded again with more room: in 256
    // bytes a length of 254 is accepted, while 255 leads to a second try with 512.
    if (length < static_cast<int>(text.size()) - 1) {
      text.resize(static_cast<size_t>(length));
      return text;
    }
    text.resize(text.size() + 256);
  }
}

}  // namespace

int option_state_index(int command) {
  // The two command runs join without a gap: 1012 gives 7, 1022 gives 8 and 1029 gives 15.
  if (command >= 1009 && command <= 1012) return 4 + (command - 1009);
  if (command >= 1022 && command <= 1029) return 8 + (command - 1022);
  return -1;
}

plugin_options_holder::plugin_options_holder(HINSTANCE instance, std::string ini)
    : instance_(instance), ini_(std::move(ini)), trace_(module_trace()) {
  trace_.set_object("plugin_options_holder");
}

plugin_options_holder::~plugin_options_holder() {
  // Must come before the records are freed, since the names and flags are read from them.
  store_configuration();
  for (COLUMN_INFO* record : records_) {
    // The captions come from strdup, hence free, and the records from new, hence delete. Records
    // handed in through append or prepend end here too and must be allocated the same way.
    std::free(const_cast<char*>(record->caption));
    delete record;
  }
}

int32_t plugin_options_holder::add(int32_t column_id, int32_t visible, int32_t, uint32_t alignment,
                                   int32_t width) {
  const std::string name = load_text(instance_, column_id);
  trace_.trace("Add column", name.c_str(), true);
  auto* record = new COLUMN_INFO;
  record->size = sizeof(COLUMN_INFO);
  record->caption = strdup(name.c_str());
  record->order = static_cast<int32_t>(records_.size());
  record->visible = visible ? 1 : 0;
  record->visible_by_default = record->visible;
  // An alignment of all ones is stored as 0.
  record->alignment = alignment == static_cast<uint32_t>(-1) ? 0 : alignment;
  record->width = width;
  record->default_width = width;
  record->column_id = column_id;
  record->position = record->order;
  records_.push_back(record);
  // Answers the new count, not an index: the first column gives 1.
  return static_cast<int32_t>(records_.size());
}

void plugin_options_holder::clear() {
  records_.clear();
}

COLS_POSITION plugin_options_holder::append(COLUMN_INFO* record) {
  // The pointer itself is kept, so the record must outlive its stay in the list. With three
  // records present, the new one gets index 3 and position 4.
  records_.push_back(record);
  return position_at(records_.size() - 1);
}

COLS_POSITION plugin_options_holder::prepend(COLUMN_INFO* record) {
  // Positions are indexes in disguise, so one obtained earlier now names the record a place before
  // the one it named.
  records_.insert(records_.begin(), record);
  return position_at(0);
}

COLS_POSITION plugin_options_holder::get_first() {
  return records_.empty() ? nullptr : position_at(0);
}

COLUMN_INFO* plugin_options_holder::get_next(COLS_POSITION& position) {
  COLUMN_INFO* record = get_at(position);
  if (!record) return nullptr;
  const size_t next = index_of(position) + 1;
  // Null after the last record ends the caller's walk. With two records, position 1 yields the
  // first and becomes 2, then 2 yields the second and becomes null.
  position = next < records_.size() ? position_at(next) : nullptr;
  return record;
}

COLUMN_INFO* plugin_options_holder::get_at(COLS_POSITION position) {
  if (!position || index_of(position) >= records_.size()) return nullptr;
  return records_[index_of(position)];
}

int32_t plugin_options_holder::remove(COLS_POSITION position) {
  // A null position or one past the end changes nothing, and the answer is still the count.
  if (position && index_of(position) < records_.size())
    records_.erase(records_.begin() + static_cast<ptrdiff_t>(index_of(position)));
  return static_cast<int32_t>(records_.size());
}

int32_t plugin_options_holder::get_count() {
  return static_cast<int32_t>(records_.size());
}

void plugin_options_holder::add_option(int name_id, int second_text_id, int command, bool visible) {
  add(name_id, visible ? 1 : 0, 0, 0, 100);
  // Both maps are keyed by name id rather than by place, so they stay right when the list is
  // reordered.
  second_texts_[static_cast<unsigned>(name_id)] = static_cast<unsigned>(second_text_id);
  commands_[static_cast<unsigned>(name_id)] = static_cast<unsigned>(command);
}

void plugin_options_holder::create_options_list() {
  trace_.trace("Creating options list", nullptr, true);
  for (const option_row& row : option_table)
    add_option(row.name, row.second_text, row.command, row.visible);
  // Runs once all rows are in, because the stored places are checked against the full count.
  restore_configuration();
}

bool plugin_options_holder::is_visible(int index) const {
  // The index counts hidden options as well, unlike the place that position_of gives.
  return index >= 0 && index < static_cast<int>(records_.size()) && records_[index]->visible != 0;
}

int plugin_options_holder::id_at(int index) const {
  return index >= 0 && index < static_cast<int>(records_.size()) ? records_[index]->column_id : 0;
}

std::string plugin_options_holder::name_of(int index) const {
  if (index < 0 || index >= static_cast<int>(records_.size()) || !records_[index]->caption) return {};
  return records_[index]->caption;
}

int plugin_options_holder::visible_count() const {
  int count = 0;
  for (const COLUMN_INFO* record : records_) count += record->visible ? 1 : 0;
  return count;
}

int plugin_options_holder::position_of(int name_id) const {
  int place = 0;
  for (const COLUMN_INFO* record : records_) {
    // Hidden records do not advance the place: with the first record hidden, the second has place
    // 0.
    if (!record->visible) continue;
    if (record->column_id == name_id) return place;
    ++place;
  }
  return -1;
}

int plugin_options_holder::second_text_of(int name_id) const {
  auto found = second_texts_.find(static_cast<unsigned>(name_id));
  // An unknown id gives 0, not an error.
  return found == second_texts_.end() ? 0 : static_cast<int>(found->second);
}

int plugin_options_holder::command_of(int name_id) const {
  auto found = commands_.find(static_cast<unsigned>(name_id));
  return found == commands_.end() ? 0 : static_cast<int>(found->second);
}

void plugin_options_holder::store_configuration() {
  trace_.trace("Store configuration", nullptr, true);
  int k = 0;
  for (const COLUMN_INFO* record : records_) {
    // The caption is the key in both sections, so a caption that changes no longer finds its
    // stored values.
    const char* name = record->caption ? record->caption : "";
    ini_write_bool(visible_section, name, record->visible != 0, ini_.c_str());
    // The place written is the record's index in the list at this moment; its position field is
    // not consulted.
    WritePrivateProfileStringA(position_section, name, std::to_string(k++).c_str(), ini_.c_str());
  }
}

void plugin_options_holder::restore_configuration() {
  trace_.trace("Restore configuration", nullptr, true);
  const size_t count = records_.size();
  std::vector<COLUMN_INFO*> placed(count, nullptr);
  bool permutation = true;
  for (COLUMN_INFO* record : records_) {
    const char* name = record->caption ? record->caption : "";
    // The flag set from the table is passed along as the default for a missing key.
    record->visible = ini_read_bool(visible_section, name, record->visible != 0, ini_.c_str()) ? 1 : 0;
    char text[32] = {};
    GetPrivateProfileStringA(position_section, name, "", text, sizeof text, ini_.c_str());
    // Without a stored place the record keeps the position that add gave it.
    if (text[0]) {
      char* end = nullptr;
      const long value = std::strtol(text, &end, 10);
      // Anything left after the number spoils it: "3x" gives -1, which fails the range test below.
      record->position = *end == '\0' ? static_cast<int32_t>(value) : -1;
    }
    // A hand-edited file may repeat or leave out places: then the built-in
    // order stays.
    if (record->position < 0 || static_cast<size_t>(record->position) >= count ||
        placed[static_cast<size_t>(record->position)])
      permutation = false;
    else
      placed[static_cast<size_t>(record->position)] = record;
  }
  // As many records as places, none out of range or repeated, leave no null in placed. Stored
  // places 2, 0, 1 put the second record first, the third next and the first last.
  if (permutation) {
    records_ = placed;
  } else {
    // Only the places are reset; the visible flags read from the file stay in force.
    for (size_t i = 0; i < count; ++i) records_[i]->position = static_cast<int32_t>(i);
  }
}

void plugin_options_holder::log_options() {
  trace_.trace("Plugin options configuration", nullptr, true);
  // Hidden options are listed too, in list order, so the log shows both the choice and the order.
  for (const COLUMN_INFO* record : records_) {
    const std::string line = std::string(record->visible ? "[+] " : "[-] ") +
                             (record->caption ? record->caption : "");
    trace_.trace("Plugin option switch", line.c_str(), true);
  }
}
