// What the filter tests share: a column to filter, a site that lists
// filters as the editor and the grid do, and the texts a filter gives.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "filters/base_filter.h"
#include "hb_test.h"
#include "filters/filter_field_info.h"
#include "interfaces/rule_entry.h"

namespace logtest {

// hb_cmn.dll found through the engine's folder of the Paths key (the
// stand-in's unless another folder is named), or not at all.
inline void offer_hb_cmn(bool offered, const std::string& folder = hbtest::out_dir()) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "Software\\Quellor\\Harbelt Firewall\\Paths", 0,
                            nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  if (offered) {
    const std::string engine = folder + "/engine.dll";
    RegSetValueExA(key, "engine.dll", 0, REG_SZ, reinterpret_cast<const BYTE*>(engine.c_str()),
                   static_cast<DWORD>(engine.size() + 1));
  } else {
    RegDeleteValueA(key, "engine.dll");
  }
  RegCloseKey(key);
}

// A filterable column named column (its SQL name) and captioned caption.
inline std::unique_ptr<filter_field_info> filter_column(const char* column = "c",
                                                        const char* caption = "Remote Port",
                                                        const char* rule_kind = "",
                                                        int32_t field_id = 7) {
  auto f = std::make_unique<filter_field_info>();
  f->set_column(column);
  f->set_alias(column);
  f->set_caption(caption);
  f->set_rule_kind(rule_kind);
  f->set_field_id(field_id);
  return f;
}

// A column with its own filter of class T.
template <class T>
struct filtered_column {
  explicit filtered_column(const char* column = "c", const char* caption = "Remote Port")
      : field(filter_column(column, caption)) {
    auto made = std::make_unique<T>(field.get());
    filter = made.get();
    field->set_filter(std::move(made));
  }
  T* operator->() const { return filter; }
  std::unique_ptr<filter_field_info> field;
  T* filter;
};

// Lists filters (null for a column without one) and records notifications.
class fake_site : public rule_entry_site {
 public:
  std::vector<LOG_RULE_ENTRY*> entries;
  std::vector<int> notified;

  int notify(int code, intptr_t a, intptr_t b) override {
    notified.push_back(code);
    int answer = -1;
    for (LOG_RULE_ENTRY* e : entries)
      if (e) {
        int r = e->notify(code, a, b);
        if (r != -1) answer = r;
      }
    return answer;
  }
  position first() override { return entries.empty() ? nullptr : at(0); }
  position next(position p, LOG_RULE_ENTRY** entry) override {
    if (!entry) return nullptr;
    const size_t i = reinterpret_cast<uintptr_t>(p) - 1;
    *entry = entries[i];
    return i + 1 < entries.size() ? at(i + 1) : nullptr;
  }
  void set_window(HWND w) override { window = w; }
  HWND get_window() override { return window; }

 private:
  static position at(size_t i) { return reinterpret_cast<position>(i + 1); }
  HWND window = nullptr;
};

// The saved text; "<false>" when save_text refuses.
inline std::string saved(base_filter& filter) {
  std::vector<char> buffer(32000, '\0');
  if (!filter.save_text(buffer.data(), static_cast<int>(buffer.size()))) return "<false>";
  return buffer.data();
}

// The condition as get_sql gives it; "<false>" when it does not fit.
inline std::string condition(base_filter& filter) {
  std::vector<char> buffer(32000, '\0');
  if (!filter.get_sql(nullptr, buffer.data(), static_cast<int>(buffer.size()))) return "<false>";
  return buffer.data();
}

inline std::string value_text(base_filter& filter) {
  return filter.get_description(0);
}

}  // namespace logtest
