// "Ads Properties" and "Trusted Sites": the banner blocker's settings sheet
// over working copies of its settings, merged into the live settings on OK,
// and the trusted sites dialog. ads_view and its service run them.
#pragma once

#include <cstdint>
#include <string>

#include <windows.h>

#include "ads_settings.h"
#include "strings_page_impl.h"

class ads_view;

// What the sheet edits: the settings' values a page shows, taken at opening.
struct ads_sheet_values {
  void take(const ads_settings& s);
  uint8_t EnableAds = 1;
  uint8_t EnableSize = 1;
  uint8_t CheckAdObjects = 1;
  int32_t BlockType = 1;
  string_list_ex keywords;
  unsigned_list sizes;
  string_list_ex trusted_servers;
  // The plug-in the sheet edits, for its configuration (Default).
  ads_view* plugin = nullptr;
};

// Default: the configuration the host holds (its default one when it has
// one) or the one handed to the plug-in, loaded into scratch; false when
// there is none. Nothing of the plug-in changes before OK.
bool load_default_settings(ads_view& plugin, ads_settings& scratch);

// The edited values become the live settings: scalars where the user changed
// them; each list becomes the edited list followed by the entries that
// entered the live list while the sheet was open and the edited list lacks.
void merge_sheet_values(ads_settings& live, const ads_sheet_values& before,
                        const ads_sheet_values& edited);

// The sheet on page 0 (keywords) or 1 (sizes); true when it ended with OK,
// the live settings then merged.
bool run_ads_sheet(ads_view& plugin, HWND parent, int start_page);

// "Trusted Sites" on list; true and the list replaced when it ended with OK.
bool run_trusted_sites(HWND parent, string_list_ex& list);

class trusted_sites_dlg : public strings_page_impl {
 public:
  explicit trusted_sites_dlg(string_list_ex& list);
  void normalise(std::string& text) override;
  bool acceptable(const std::string& text) override;
  string_list_ex& edited_list() override { return list; }
  void on_ok() override;
  void on_cancel() override { end_dialog(IDCANCEL); }

 private:
  string_list_ex& list;
};
