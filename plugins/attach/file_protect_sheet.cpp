// The plug-in's properties sheet (code 35): the rule page from its template
// in memory, without Apply; OK pushes and stores the rules.
#include <vector>

#include "attachguard_ids.h"
#include "base/module.h"
#include "file_protect.h"
#include "module_text.h"
#include "plugin_fw/sheets/property_sheet_impl.h"
#include "property_dlg.h"

namespace {

constexpr int kStoreSettings = 97;

// A writable copy of a dialog template of the module; empty without one.
std::vector<unsigned char> template_copy(HINSTANCE module, int id) {
  HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(id), RT_DIALOG);
  HGLOBAL loaded = found ? LoadResource(module, found) : nullptr;
  const auto* bytes = static_cast<const unsigned char*>(loaded ? LockResource(loaded) : nullptr);
  if (!bytes) return {};
  return std::vector<unsigned char>(bytes, bytes + SizeofResource(module, found));
}

}  // namespace

void CFileProtect::run_properties(HWND parent) {
  HINSTANCE module = get_module()->resource_instance;
  std::vector<unsigned char> page_template = template_copy(module, IDD_ATTACH_PAGE);
  if (page_template.empty()) return;
  property_dlg page(*this);
  property_sheet_impl sheet;
  sheet.header.dwFlags |= PSH_PROPSHEETPAGE | PSH_NOAPPLYNOW;
  sheet.header.hInstance = module;
  sheet.set_caption(module_text(IDS_SHEET_CAPTION).c_str());
  sheet.add_page(page, reinterpret_cast<DLGTEMPLATE*>(page_template.data()));
  if (sheet.run(parent) != 1) return;
  apply_rules(false);
  command(plugin_command_set, kStoreSettings, nullptr, 0);
}
