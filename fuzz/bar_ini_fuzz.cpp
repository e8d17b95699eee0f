// Fuzz target: the browser bar's .ini file of any content: the pane flags
// and the active-content options' choice (visible, and the places in the
// pane), restored; one input in 16 (by its length) also stores the choice
// and the flags and restores them again. The places are always an order of
// all the options, and what was stored restores the same. Each write of the
// file rewrites it: the options are taken away before the holder ends, so
// that it stores nothing on its own.
#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bar_settings.h"
#include "base/trace_log.h"
#include "fuzz_support.h"
#include "plugin_options_holder.h"

namespace {

// The options' captions as the bar's strings give them.
constexpr const char* kCaptions[] = {"Cookies", "External active content", "Pop-up windows", "Referrers",
                                     "ActiveX", "Java Applets", "Flash", "Hidden Frames",
                                     "Animated GIF", "JavaScript", "VBScript", "Scripts"};
constexpr int kCount = sizeof kCaptions / sizeof kCaptions[0];

struct choice {
  std::vector<int> ids;  // in place order
  std::vector<int> visible;
  bool operator==(const choice&) const = default;
};

// The records this target made, handed back before the holder ends.
void take_back(plugin_options_holder& options) {
  std::vector<COLUMN_INFO*> records;
  COLS_POSITION at = options.get_first();
  while (COLUMN_INFO* record = options.get_next(at)) records.push_back(record);
  options.clear();
  for (COLUMN_INFO* record : records) {
    std::free(const_cast<char*>(record->caption));
    delete record;
  }
}

choice restore(plugin_options_holder& options) {
  for (int i = 0; i < kCount; ++i) {
    auto* record = new COLUMN_INFO{};
    record->size = sizeof(COLUMN_INFO);
    record->caption = strdup(kCaptions[i]);
    record->column_id = 100 + i;
    record->visible = i < 4;
    record->position = i;
    options.append(record);
  }
  options.restore_configuration();
  choice c;
  std::vector<bool> seen(kCount, false);
  HB_FUZZ_CHECK(options.get_count() == kCount);
  for (int i = 0; i < kCount; ++i) {
    const int id = options.id_at(i) - 100;
    HB_FUZZ_CHECK(id >= 0 && id < kCount && !seen[id]);
    seen[id] = true;
    c.ids.push_back(id);
    c.visible.push_back(options.is_visible(i));
  }
  return c;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  hbfuzz::use_private_root();
  trace_log::set_flags(0);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string ini = hbfuzz::input_file("iepanel.ini", data, size);
  bool panes[3];
  for (int pane = 1; pane <= 3; ++pane) panes[pane - 1] = read_pane_flag(pane, ini.c_str());
  plugin_options_holder options(nullptr, ini);
  const choice first = restore(options);
  if (size % 16 == 0) {
    options.store_configuration();
    for (int pane = 1; pane <= 3; ++pane) write_pane_flag(pane, !panes[pane - 1], ini.c_str());
    plugin_options_holder again(nullptr, ini);
    HB_FUZZ_CHECK(restore(again) == first);
    take_back(again);
    for (int pane = 1; pane <= 3; ++pane) HB_FUZZ_CHECK(read_pane_flag(pane, ini.c_str()) == !panes[pane - 1]);
  }
  take_back(options);
  return 0;
}
