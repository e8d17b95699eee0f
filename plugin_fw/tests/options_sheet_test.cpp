// The host's options sheet with a plug-in's pages, against a fake host
// runtime: the host's permission, the caption, the first page, OK and the
// pages' deletion.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/module.h"
#include "interfaces/provide_options.h"
#include "mfc_test_ids.h"
#include "mfc_test_kit.h"
#include "plugin_fw/mfc/help_property_page.h"
#include "plugin_fw/mfc/options_sheet.h"
#include "plugin_fw/util/host_runtime.h"

namespace {

// Runs show_options_sheet against a fake host runtime and a fake plug-in, and checks when the
// sheet opens and what it leaves behind. The runtime answers the permission query and lends the
// text library, while the owner hands out a provider that adds two pages. A scripted step reads
// the open sheet and presses a button, which ends the modal call. Only then are the accepted calls
// and the deleted pages counted. The runtime is installed globally, so it has to be set before
// each call and cleared at the end.
class fake_runtime final : public engine_runtime {
 public:
  uint32_t may_change = 1;
  HINSTANCE texts = nullptr;
  std::vector<int> queries;

  int notify(const GUID&, int, const void*, uint32_t) override { return 0; }
  void* get_plugin(const GUID&, const GUID&) override { return nullptr; }
  int32_t query(int code, const void*, uint32_t, void* out, uint32_t size) override {
    queries.push_back(code);
    // The permission travels in the out value. The return value is 1 even when the host refuses,
    // so the caller has to read what was written.
    if (code == runtime_query::may_change_settings && out && size >= sizeof may_change)
      std::memcpy(out, &may_change, sizeof may_change);
    return 1;
  }
  intptr_t command(int, void*) override { return 0; }
  HINSTANCE text_library() override { return texts; }
};

// Counts destructors globally, because the test keeps no pointer to the pages it has the provider
// create.
int g_pages_deleted = 0;

class counted_page : public CHelpPropertyPage {
 public:
  explicit counted_page(UINT id) : CHelpPropertyPage(id) {}
  ~counted_page() override { ++g_pages_deleted; }
};

class two_pages final : public IProvideOptions {
 public:
  int has_options() override { return 1; }
  const char* get_title() override { return "Test"; }
  const char* get_description() override { return "Test pages"; }
  void add_pages(CPropertySheet* sheet) override {
    sheet->AddPage(new counted_page(IDD_PAGE_WIDE));
    sheet->AddPage(new counted_page(IDD_PAGE_TALL));
  }
};

class owner final : public options_owner {
 public:
  bool has_provider = true;
  two_pages provider;
  std::vector<int> accepted;
  void* get_local_interface(GUID id) override {
    // Without a provider the plug-in looks like one that has no option pages.
    return has_provider && IsEqualGUID(id, IID_IProvideOptions) ? &provider : nullptr;
  }
  void on_options_accepted(int reserved) override { accepted.push_back(reserved); }
};

// caption and active are checked only for cases in which the sheet is shown.
struct options_case {
  const char* name;
  bool runtime;
  uint32_t may_change;
  bool provider;
  bool texts;
  int first_page;
  int button;
  bool shown;
  const char* caption;
  int active;
  std::vector<int> accepted;
};

TEST(OptionsSheet, ShowsThePluginsPagesWhenTheHostAllows) {
  get_module()->init(GetModuleHandleA(nullptr));
  // The first three cases each lack one condition: a runtime, the permission, or a provider. A
  // first page of 1 opens the second page, while -1 leaves page 0 active. OK reports one
  // acceptance with 0, and Cancel reports none.
  const options_case cases[] = {
      {"no host runtime", false, 1, true, false, -1, IDCANCEL, false, "", 0, {}},
      {"the host refuses", true, 0, true, false, -1, IDCANCEL, false, "", 0, {}},
      {"no option pages", true, 1, false, false, -1, IDCANCEL, false, "", 0, {}},
      {"OK on the second page",
       true,
       1,
       true,
       true,
       1,
       kSheetOkId,
       true,
       "Firewall Options",
       1,
       {0}},
      {"Cancel without the text library",
       true,
       1,
       true,
       false,
       -1,
       IDCANCEL,
       true,
       "Options",
       0,
       {}},
  };
  for (const options_case& c : cases) {
    fake_runtime runtime;
    runtime.may_change = c.may_change;
    // The test program itself serves as the text library.
    runtime.texts = c.texts ? GetModuleHandleA(nullptr) : nullptr;
    // The runtime lives for one pass only, so each pass installs its own.
    set_host_runtime(c.runtime ? &runtime : nullptr);
    owner plugin;
    plugin.has_provider = c.provider;
    g_pages_deleted = 0;
    // apply_visible starts true, so the later check for false holds only if the step really read
    // the button.
    bool shown = false, apply_visible = true;
    std::string caption;
    int active = -1;
    mfctest::scripted script({[&](HWND s) {
      shown = true;
      caption = mfctest::text_of(s);
      apply_visible = IsWindowVisible(GetDlgItem(s, kApplyButtonId));
      // Finds only an object already attached to the window; otherwise active becomes -1 and the
      // check fails.
      auto* sheet = dynamic_cast<CPropertySheet*>(CWnd::FromHandlePermanent(s));
      active = sheet ? sheet->GetActiveIndex() : -1;
      SendMessageA(GetDlgItem(s, c.button), BM_CLICK, 0, 0);
    }});
    show_options_sheet(&plugin, nullptr, c.first_page);
    EXPECT_EQ(shown, c.shown) << c.name;
    EXPECT_EQ(plugin.accepted, c.accepted) << c.name;
    if (c.runtime) {
      // Comparing the whole list also fixes the number: one query, even when the plug-in has no
      // pages.
      EXPECT_EQ(runtime.queries, std::vector<int>{runtime_query::may_change_settings}) << c.name;
    }
    if (!c.shown) continue;
    EXPECT_EQ(caption, c.caption) << c.name;
    EXPECT_EQ(active, c.active) << c.name;
    EXPECT_FALSE(apply_visible) << c.name;
    EXPECT_EQ(g_pages_deleted, 2) << c.name;
  }
  set_host_runtime(nullptr);
}

}  // namespace
