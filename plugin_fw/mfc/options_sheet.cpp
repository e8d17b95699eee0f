// show_options_sheet: the host's permission, the caption from the shared
// text library, the pages of the plug-in's provider.
#include "plugin_fw/mfc/options_sheet.h"

#include <string>

#include "interfaces/provide_options.h"
#include "plugin_fw/mfc/help_property_page.h"
#include "plugin_fw/mfc/help_property_sheet.h"
#include "plugin_fw/util/host_runtime.h"

namespace {

// Shows a plug-in's option pages in one modal sheet, from permission check to page deletion.
// Without a runtime, an owner, permission or a page provider, show_options_sheet returns before
// any window is made.
constexpr UINT kOptionsCaptionString = 353;
constexpr int kMaxCaption = 100;

bool user_may_change_settings(engine_runtime* runtime) {
  // The answer starts at 1, so a query that leaves it unwritten counts as permission.
  uint32_t answer = 1;
  runtime->query(runtime_query::may_change_settings, nullptr, 0, &answer, sizeof answer);
  return answer != 0;
}

std::string options_caption(engine_runtime* runtime) {
  std::string caption = "Options";
  if (HINSTANCE texts = runtime->text_library()) {
    char text[kMaxCaption + 1] = {};
    // A caption over 100 characters is cut, and a missing string keeps "Options".
    if (LoadStringA(texts, kOptionsCaptionString, text, sizeof text) > 0) caption = text;
  }
  return caption;
}

}  // namespace

void show_options_sheet(options_owner* owner, HWND parent, int first_page) {
  engine_runtime* runtime = get_host_runtime();
  if (!runtime || !owner || !user_may_change_settings(runtime)) return;
  auto* provider = static_cast<IProvideOptions*>(owner->get_local_interface(IID_IProvideOptions));
  if (!provider) return;

  const std::string caption = options_caption(runtime);
  CHelpPropertySheet sheet(caption.c_str(), parent ? CWnd::FromHandle(parent) : nullptr, 0);
  sheet.hide_apply = true;
  // Pages must be in the sheet before one can be made active.
  provider->add_pages(&sheet);
  if (first_page != -1) sheet.SetActivePage(first_page);
  // The owner is told while the page objects still exist.
  if (sheet.DoModal() == IDOK) owner->on_options_accepted(0);
  // The pages are deleted after Cancel as well; one of another class is left alone.
  for (int i = sheet.GetPageCount() - 1; i >= 0; --i)
    if (auto* page = dynamic_cast<CHelpPropertyPage*>(sheet.GetPage(i))) page->delete_page();
}
