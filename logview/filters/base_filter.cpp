// The filter base: texts, the description line, saving, loading and the condition.
#include "filters/base_filter.h"

#include <cstring>

#include "module/log_module.h"
#include "module/resource_ids.h"

// The owner is kept as a plain pointer and not deleted here. The fixed texts are loaded once, when
// the filter is created.
base_filter::base_filter(filter_field_info* owner)
    : field(owner),
      undefined_text(load_string_resource(IDS_UNDEFINED)),
      where_text(load_string_resource(IDS_WHERE)),
      and_text(load_string_resource(IDS_AND)),
      is_text(load_string_resource(IDS_IS)),
      article_text(load_string_resource(IDS_THE)) {
  line_text.assign("");
  value_text.assign("");
}

base_filter::~base_filter() = default;

bool base_filter::edit(HWND parent, int line) {
  return false;
}

// The first switched-on filter of the site's list reads "Where the <caption>
// is "; every later one, switched on or not, begins "   and ".
const char* base_filter::get_description_line(int line) {
  if (line != 0) return nullptr;
  line_text.assign("");
  if (!site) return line_text.c_str();
  LOG_RULE_ENTRY* first_on = nullptr;
  // next returns the following position and hands out the entry at the current one. The scan stops
  // at the first entry that is on.
  for (rule_entry_site::position at = site->first(); at && !first_on;) {
    LOG_RULE_ENTRY* entry = nullptr;
    at = site->next(at, &entry);
    if (entry && entry->is_enabled() == rule_state::on) first_on = entry;
  }
  if (!first_on) return line_text.c_str();
  // Compared by identity: every entry but the first switched-on one takes the "and", even a
  // switched-off one that stands before it in the list.
  if (first_on != this) {
    line_text.append("   ");
    line_text.append(and_text.c_str());
    line_text.append(" ");
  }
  line_text.append(where_text.c_str());
  line_text.append(" ");
  const _string article = get_article();
  // An empty article is left out together with its blank, so no double blank appears.
  if (!article.empty()) {
    line_text.append(article.c_str());
    line_text.append(" ");
  }
  if (field) line_text.append(field->get_caption().c_str());
  line_text.append(" ");
  line_text.append(is_text.c_str());
  line_text.append(" ");
  return line_text.c_str();
}

const char* base_filter::get_description(int line) {
  // Kept in a member because the pointer returned must outlive this call; the next call replaces
  // the text.
  value_text = get_value_text();
  return value_text.c_str();
}

bool base_filter::save_text(char* buffer, int capacity) {
  property_bag bag;
  bag.put_int("Enable", is_enabled());
  if (!save_values(bag)) return false;
  const size_t length = std::strlen(bag.c_str());
  // A capacity of 0 or less is ruled out before the cast, which would turn a negative one into a
  // huge size. A length equal to the capacity also fails, for lack of room for the NUL.
  if (!buffer || capacity <= 0 || length >= static_cast<size_t>(capacity)) return false;
  std::memcpy(buffer, bag.c_str(), length + 1);
  return true;
}

bool base_filter::load_text(const char* text) {
  if (!text) return false;
  property_bag bag;
  bag.set_text(text);
  // The state is set before the values are read, so it changes even if load_values fails. A text
  // without "Enable" gives 0.
  set_enabled(bag.get_int("Enable", 0));
  return load_values(bag);
}

bool base_filter::get_sql(const char* column, char* buffer, int capacity) {
  const _string condition = build_sql();
  // An empty condition is no failure: the buffer receives an empty text and the result is true.
  const size_t length = std::strlen(condition.c_str());
  if (!buffer || capacity <= 0 || length >= static_cast<size_t>(capacity)) return false;
  std::memcpy(buffer, condition.c_str(), length + 1);
  return true;
}
