// A firewall plug-in module for the number lookup filter's tests: its
// plug-in names the codes 3 ("Blocked"), 23001 and 23002, and 9 with a name
// longer than any buffer, copied without its end. Built without
// WITH_EVENT_DESCRIPTION the plug-in answers no name list.
#include <cstdint>
#include <cstring>
#include <string>

#include "interfaces/event_description.h"
#include "interfaces/harbelt_plugin.h"

namespace {

struct entry {
  int32_t value;
  const char* name;
};

const std::string long_name(1500, 'n');

const entry entries[] = {
    {3, "Blocked"}, {23001, "Quarantined"}, {23002, "Renamed"}, {9, nullptr},
};
constexpr intptr_t entry_count = sizeof entries / sizeof entries[0];

class names : public event_description {
 public:
  intptr_t get_first(int32_t) override { return 1; }
  intptr_t get_next(int32_t, intptr_t position, event_name_record* record) override {
    if (position < 1 || position > entry_count) return 0;
    const entry& e = entries[position - 1];
    record->value = e.value;
    const char* name = e.name ? e.name : long_name.c_str();
    // Cut to the buffer, as a string resource is loaded: no room, no end.
    const size_t n = std::strlen(name);
    const size_t size = static_cast<size_t>(record->name_size);
    std::memcpy(record->name, name, n < size ? n + 1 : size);
    return position < entry_count ? position + 1 : 0;
  }
};

class plugin : public harbelt_plugin {
 public:
  ULONG add_ref() override { return ++count; }
  ULONG release() override {
    ULONG left = --count;
    if (!left) delete this;
    return left;
  }
  int command(const GUID&, int, void*, int) override { return 0; }
  void* query_interface(const GUID& id) override {
#ifdef WITH_EVENT_DESCRIPTION
    if (std::memcmp(&id, &IID_event_description, sizeof id) == 0) return &list;
#endif
    return nullptr;
  }

 private:
  virtual ~plugin() = default;
  ULONG count = 1;
  names list;
};

}  // namespace

extern "C" __attribute__((visibility("default"))) harbelt_plugin* get_harbelt_plugin() {
  return new plugin;
}
