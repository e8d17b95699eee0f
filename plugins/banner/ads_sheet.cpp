// "Ads Properties" over working copies merged into the live settings on OK, and "Trusted Sites".
#include "ads_sheet.h"

#include <cstring>
#include <vector>

#include "ads_sheet_pages.h"
#include "ads_view.h"
#include "bannerguard_ids.h"
#include "base/module.h"
#include "interfaces/harbelt_ids.h"
#include "interfaces/host_services.h"
#include "plugin_fw/sheets/property_sheet_impl.h"

namespace {

// Its sizeof is 8, seven characters and the terminator, so normalise() takes one off to get the
// length of the prefix.
constexpr char kHttp[] = "http://";

bool listed(const string_list_ex& list, const char* text, bool any_case) {
  for (auto* n = list.first; n; n = n->next)
    if ((any_case ? _stricmp(n->data, text) : std::strcmp(n->data, text)) == 0) return true;
  return false;
}

bool listed(const unsigned_list& list, uint32_t value) {
  for (auto* n = list.first; n; n = n->next)
    if (n->data == value) return true;
  return false;
}

// The user's edits win, and entries that reached live while the sheet was open are put behind
// them. With before {a, b}, live {a, b, c} and edited {b, d}, only c is in neither of the other
// lists, so live ends as {b, d, c}. The removed a stays out because before still knows it.
void merge_list(string_list_ex& live, const string_list_ex& before, const string_list_ex& edited,
                bool any_case) {
  std::vector<std::string> arrived;
  // The arrivals are gathered as separate strings before live is assigned, since the assignment
  // replaces the entries they are read from.
  for (auto* n = live.first; n; n = n->next)
    if (!listed(before, n->data, any_case) && !listed(edited, n->data, any_case))
      arrived.emplace_back(n->data);
  live.assign(&edited);
  for (const std::string& text : arrived) live.append(text.c_str());
}

// The same merge for packed sizes, compared as whole numbers.
void merge_list(unsigned_list& live, const unsigned_list& before, const unsigned_list& edited) {
  std::vector<uint32_t> arrived;
  for (auto* n = live.first; n; n = n->next)
    if (!listed(before, n->data) && !listed(edited, n->data)) arrived.push_back(n->data);
  live.assign(&edited);
  for (uint32_t value : arrived) live.add(value);
}

// A value the user left alone must not undo a change made meanwhile: with before 1, edited 1 and
// live switched to 0, live stays 0.
template <class T>
void take_changed(T& live, T before, T edited) {
  if (edited != before) live = edited;
}

// A text longer than 255 characters is cut, and an id without a string leaves the zeroed buffer,
// so the result is empty.
std::string module_text(UINT id) {
  char text[256] = {};
  LoadStringA(get_module()->resource_instance, id, text, sizeof text);
  return text;
}

}  // namespace

// The plugin pointer is not part of the settings and stays as it was; run_ads_sheet() sets it for
// the edited values only.
void ads_sheet_values::take(const ads_settings& s) {
  EnableAds = s.EnableAds;
  EnableSize = s.EnableSize;
  CheckAdObjects = s.CheckAdObjects;
  BlockType = s.BlockType;
  keywords.assign(&s.keywords);
  sizes.assign(&s.sizes);
  trusted_servers.assign(&s.trusted_servers);
}

void merge_sheet_values(ads_settings& live, const ads_sheet_values& before,
                        const ads_sheet_values& edited) {
  take_changed(live.EnableAds, before.EnableAds, edited.EnableAds);
  take_changed(live.EnableSize, before.EnableSize, edited.EnableSize);
  take_changed(live.CheckAdObjects, before.CheckAdObjects, edited.CheckAdObjects);
  take_changed(live.BlockType, before.BlockType, edited.BlockType);
  // Keywords that differ only in case count as different entries, while trusted servers are
  // compared without regard to case.
  merge_list(live.keywords, before.keywords, edited.keywords, false);
  merge_list(live.sizes, before.sizes, edited.sizes);
  merge_list(live.trusted_servers, before.trusted_servers, edited.trusted_servers, true);
}

bool load_default_settings(ads_view& plugin, ads_settings& scratch) {
  rule_storage* source = nullptr;
  if (harbelt_core* host = plugin.get_host()) {
    auto* service =
        static_cast<host_config_service*>(host->get_plugin(config_service_id, config_interface_id));
    if (service)
      source = service->has_default_configuration() ? service->default_configuration()
                                                    : service->configuration();
  }
  // Also reached when the service is there but hands out no storage.
  if (!source) source = static_cast<rule_storage*>(plugin.get_config());
  if (!source) return false;
  // Scratch is emptied first, so nothing it held before can pass for a default. The callers take
  // one list from it and drop the rest.
  ads_settings_storage(scratch).reset();
  return ads_settings_storage(scratch).load(source, nullptr);
}

bool run_ads_sheet(ads_view& plugin, HWND parent, int start_page) {
  // Both start from the same settings. The pages write to edited alone, so its difference from
  // before is what the user did.
  ads_sheet_values before, edited;
  edited.plugin = &plugin;
  before.take(plugin.settings);
  edited.take(plugin.settings);
  htmls_page keywords(edited);
  sizes_page sizes(edited);
  misc_page misc(edited);
  import_page files(edited, plugin.get_host(), keywords, sizes);
  const HINSTANCE instance = get_module()->resource_instance;
  property_sheet_impl sheet;
  sheet.set_caption(module_text(IDS_SHEET_TITLE).c_str());
  // Without an Apply button the live settings have one way in, the merge after the sheet has
  // closed.
  sheet.header.dwFlags |= PSH_NOAPPLYNOW;
  sheet.header.hInstance = instance;
  // An index in the order of the add_page() calls below, so moving a page there changes what
  // callers get for 0 and 1.
  sheet.header.nStartPage = static_cast<UINT>(start_page);
  sheet.add_page(keywords, instance);
  sheet.add_page(sizes, instance);
  sheet.add_page(misc, instance);
  sheet.add_page(files, instance);
  // With any other result edited is simply dropped, and the live settings were never touched.
  if (sheet.run(parent) != 1) return false;
  // Links dropped and service calls during the modal run changed the live
  // settings meanwhile: they are kept beside the user's edits.
  merge_sheet_values(plugin.settings, before, edited);
  return true;
}

trusted_sites_dlg::trusted_sites_dlg(string_list_ex& list)
    : strings_page_impl(IDD_TRUSTED_SITES), list(list) {}

void trusted_sites_dlg::normalise(std::string& text) {
  const size_t at = text.find(kHttp);
  if (at != std::string::npos) text.erase(0, at + sizeof kHttp - 1);
}

bool trusted_sites_dlg::acceptable(const std::string& text) {
  return trusted_server_fits(text.c_str());
}

// The items are taken before the dialog ends, because run_trusted_sites() reads the edited list as
// soon as run_modal() returns IDOK.
void trusted_sites_dlg::on_ok() {
  take_items();
  end_dialog(IDOK);
}

// The dialog works on its own list, so Cancel leaves the caller's untouched. That may be the live
// list, from ads_view, or the working copy of the miscellaneous page.
bool run_trusted_sites(HWND parent, string_list_ex& list) {
  string_list_ex edited;
  edited.assign(&list);
  trusted_sites_dlg dialog(edited);
  if (dialog.run_modal(parent) != IDOK) return false;
  list.assign(&edited);
  return true;
}
