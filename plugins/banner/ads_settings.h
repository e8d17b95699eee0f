// The banner blocker's settings: the blocking switches, the kind of
// replacement, the keyword, size and trusted-server lists, and their forms
// in the host's configuration storage (section "Ads", through the storage
// facet ads_settings_storage) and in the .ini file. ads_view owns one; the
// self-test and the tests build them alone.
#pragma once

#include <cstdint>
#include <string>

#include "string_list_ex.h"

struct ads_settings {
  ads_settings();
  ads_settings(const ads_settings&) = delete;
  ads_settings& operator=(const ads_settings&) = delete;

  uint8_t EnableAds = 1;
  uint8_t EnableSize = 1;
  uint8_t EnableBlock = 1;
  uint8_t CheckAdObjects = 1;
  // 0 the replacement image, 1 a text marker, else no replacement.
  int32_t BlockType = 1;
  string_list_ex keywords{"AdBannerHtmlStrings"};
  unsigned_list sizes{"AdBannerSizes"};
  string_list_ex trusted_servers{"AdTrustedServers"};
  uint8_t m_enable_load = 1;
  uint8_t skip_next_ini_load = 0;
  // "<Windows folder>/transp.gif" with every "\" turned into "/".
  std::string image_path;
};

// The storage facet the host loads and stores (codes 96 and 97); reset
// empties the lists only, assign copies switches and lists.
class ads_settings_storage : public serializable_object {
 public:
  explicit ads_settings_storage(ads_settings& settings) : settings(settings) {}
  ads_settings_storage(const ads_settings_storage&) = delete;
  ads_settings_storage& operator=(const ads_settings_storage&) = delete;
  virtual ~ads_settings_storage() = default;

  void reset() override;
  bool assign(const serializable_object* other) override;
  // 1 when a scalar or a list differs, else 0.
  int differs(const serializable_object* other) const override;
  bool load(rule_storage* storage, rule_storage::section section) override;
  bool store(rule_storage* storage, rule_storage::section section) const override;

  ads_settings& settings;
};

// The .ini form: loads unless a reset asked to skip this one load; 1.
int load_ads_ini(ads_settings& settings, const char* path);
// Rewrites the plug-in's sections of the file; 1.
int store_ads_ini(const ads_settings& settings, const char* path);

// A trusted server that can stand as a line of the settings file and read
// back the same, and as a rule's pattern: not empty, no blank or control
// byte, not beginning with "[" or ";", under 1016 bytes. Only such servers
// enter the list, from every source.
bool trusted_server_fits(const char* name);
// A keyword of 1-999 bytes, the lengths the settings file reads back; only
// such keywords enter the list, from every source.
bool keyword_fits(const char* keyword);
constexpr uint32_t kMaxSizeSide = 0xFFFF;

// The keyword escapes of the .ini lines.
std::string escape_keyword(const char* keyword);
// One token of a keyword line, unescaped; a "%" that starts no escape stays.
std::string unescape_keyword(const char* token, size_t length);
// The same where the token stands; answers the keyword's length.
size_t unescape_keyword_in_place(char* token, size_t length);
// The same into out, whose buffer is kept.
void unescape_keyword_into(const char* token, size_t length, std::string& out);
