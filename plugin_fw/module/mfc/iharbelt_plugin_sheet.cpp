// _IHarbeltPlugin's properties sheet (code 35): the pages of the plug-in's
// option provider in a help sheet without Apply.
#include "interfaces/provide_options.h"
#include "plugin_fw/mfc/help_property_page.h"
#include "plugin_fw/mfc/help_property_sheet.h"
#include "plugin_fw/module/mfc/iharbelt_plugin.h"

void _IHarbeltPlugin::show_properties(HWND parent) {
  auto* provider = static_cast<IProvideOptions*>(get_local_interface(IID_IProvideOptions));
  if (!provider) return;
  CString caption;
  caption.LoadString(properties_caption);
  CHelpPropertySheet sheet(static_cast<LPCTSTR>(caption), parent ? CWnd::FromHandle(parent) : nullptr, 0);
  sheet.hide_apply = true;
  provider->add_pages(&sheet);
  if (sheet.DoModal() == IDOK) {
    apply_rules(false);
    store_ini();
  }
  for (int i = sheet.GetPageCount() - 1; i >= 0; --i)
    if (auto* page = dynamic_cast<CHelpPropertyPage*>(sheet.GetPage(i))) page->delete_page();
}
