// Loading the engine settings: the host's corporate values, then the
// sections of "update.ini" with registry values as their defaults.
#include <afxwin.h>

#include <strings.h>

#include <cstdlib>
#include <cstring>

#include "base/module_path.h"
#include "update/settings/engine_settings.h"
#include "update/settings/registry_values.h"
#include "update/settings/scrambler.h"
#include "update/settings/settings_steps.h"

// A reserved name: an engine nobody configured reaches no server at all.
const char* const kDefaultUpdateServer = "update.quellor.example";

namespace {

// These keys only supply defaults; kQuellorKey alone is also written, when server_default stores
// "UpdateServer" back.
constexpr const char* kLogKey = "Software\\Quellor\\log";
constexpr const char* kQuellorKey = "Software\\Quellor";
constexpr const char* kDownloadKey = "Software\\Quellor\\qupdate\\Download";
constexpr const char* kCounterKey = "Software\\Quellor\\qupdate\\UpdateCounter";
constexpr const char* kGeneralKey = "Software\\Quellor\\Harbelt Firewall\\General";
constexpr const char* kProxyKey = "Software\\Quellor\\qupdate\\Proxy";
constexpr const char* kViewKey = "Software\\Quellor\\qupdate\\View";

// The limits of the texts' variables, without their NUL.
constexpr size_t kPathLimit = 259;
constexpr size_t kAccountLimit = 99;
constexpr size_t kProtocolLimit = 9;
constexpr size_t kProxyLimit = 255;
// Unlike the limits above, these count bytes with the NUL: 260 admits the 259 characters of
// kPathLimit, 10 the nine of kProtocolLimit.
constexpr size_t kRegistryPath = 260;
constexpr size_t kRegistryProtocol = 10;
constexpr size_t kRegistryProxy = 64;

std::string cut(std::string text, size_t limit) {
  if (text.size() > limit) text.resize(limit);
  return text;
}

// The limit is applied after the read, to the file's value and the fallback alike. Callers reading
// scrambled text pass SIZE_MAX and cut the plain text instead.
std::string profile_text(CWinApp& app, const char* section, const char* key,
                         const std::string& fallback, size_t limit) {
  return cut(static_cast<const char*>(app.GetProfileString(section, key, fallback.c_str())), limit);
}

int profile_int(CWinApp& app, const char* section, const char* key, int fallback) {
  return static_cast<int>(app.GetProfileInt(section, key, fallback));
}

// The registry's DWORD when it is there, else the default.
int registry_int(HKEY root, const char* key, const char* name, int fallback) {
  DWORD value = 0;
  return registry_dword(root, key, name, &value) ? static_cast<int>(value) : fallback;
}

// A value longer than max_bytes is not shortened: registry_text reports it as absent and the
// fallback is used.
std::string registry_string(HKEY root, const char* key, const char* name, size_t max_bytes,
                            const std::string& fallback) {
  std::string value;
  return registry_text(root, key, name, max_bytes, &value) ? value : fallback;
}

// The registry gives the default, the file overrides it, and the result is written back as 0 or 1.
// Once the keys are in the file, the registry values no longer count.
void load_log(CWinApp& app, engine_settings& s) {
  int write_log = registry_int(HKEY_CURRENT_USER, kLogKey, "WriteLog", 1);
  int time_in_filename = registry_int(HKEY_CURRENT_USER, kLogKey, "TimeInFilename", 0);
  s.write_log = profile_int(app, "log", "WriteLog", write_log) != 0;
  s.time_in_filename = profile_int(app, "log", "TimeInFilename", time_in_filename) != 0;
  app.WriteProfileInt("log", "WriteLog", s.write_log ? 1 : 0);
  app.WriteProfileInt("log", "TimeInFilename", s.time_in_filename ? 1 : 0);
}

// The built-in name is set first, so each early return leaves a usable default.
void server_default(engine_settings& s) {
  s.server = kDefaultUpdateServer;
  HKEY key = nullptr;
  // The key is opened only to test that it exists and can be written; without both, the registry's
  // server is not consulted.
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kQuellorKey, 0, KEY_READ | KEY_WRITE, &key) !=
      ERROR_SUCCESS)
    return;
  RegCloseKey(key);
  s.server =
      cut(registry_string(HKEY_LOCAL_MACHINE, kQuellorKey, "UpdateServer", kRegistryPath, s.server),
          kPathLimit);
  // Storing the value back creates "UpdateServer" when it was missing and keeps a shortened one
  // within the limit.
  set_registry_text(HKEY_LOCAL_MACHINE, kQuellorKey, "UpdateServer", s.server);
}

bool ends_with_separator(const std::string& path) {
  return !path.empty() && (path.back() == '\\' || path.back() == '/');
}

// Works in three passes: registry values over the built-in defaults, "update.ini" over those, then
// the results written back. The fields of s still hold the defaults during the first pass, so
// load_settings must have reset them.
void load_download(CWinApp& app, engine_settings& s, int mode) {
  server_default(s);
  s.download_dir = module_folder(nullptr);
  // One trailing separator is dropped so that the join does not double it: "C:\App\" and "C:\App"
  // both give "C:\App\Downloaded Files\".
  if (ends_with_separator(s.download_dir)) s.download_dir.pop_back();
  s.download_dir += "\\Downloaded Files\\";
  const HKEY user = HKEY_CURRENT_USER;
  const std::string server = registry_string(user, kDownloadKey, "Server", kRegistryPath, s.server);
  const std::string user_name =
      registry_string(user, kDownloadKey, "UserName", kRegistryPath, s.user_name);
  // Stored passwords are in scrambled form, and the value found is unscrambled below, so the
  // default has to be scrambled too.
  const std::string password =
      registry_string(user, kDownloadKey, "Password", kRegistryPath, scramble_text(s.password));
  const std::string download_dir =
      registry_string(user, kDownloadKey, "DownloadDir", kRegistryPath, s.download_dir);
  const std::string server_dir =
      registry_string(user, kDownloadKey, "ServerDir", kRegistryPath, s.server_dir);
  const int port = registry_int(user, kDownloadKey, "Port", s.port);
  const int retry_count = registry_int(user, kDownloadKey, "RetryCount", s.retry_count);
  const std::string protocol =
      registry_string(user, kDownloadKey, "Protocol", kRegistryProtocol, "http");

  s.server = profile_text(app, "Download", "Server", server, kPathLimit);
  s.user_name = profile_text(app, "Download", "UserName", user_name, kAccountLimit);
  // The stored text must stay whole, because unscramble_text rejects a length that does not match
  // its header. A password of 99 characters is stored as 2 + 25 * 6 = 152, so the account limit
  // can only be applied after unscrambling.
  s.password = cut(unscramble_text(profile_text(app, "Download", "Password", password, SIZE_MAX)),
                   kAccountLimit);
  s.download_dir = profile_text(app, "Download", "DownloadDir", download_dir, kPathLimit);
  s.server_dir = profile_text(app, "Download", "ServerDir", server_dir, kPathLimit);
  s.port = profile_int(app, "Download", "Port", port);
  s.retry_count = profile_int(app, "Download", "RetryCount", retry_count);
  const std::string protocol_text =
      profile_text(app, "Download", "Protocol", protocol, kProtocolLimit);
  // The /makeinfo run reads its description from the source folder.
  if (mode == 3) {
    // The fallbacks chain: a missing "SourceDir" means the download folder, and a missing
    // "TargetDir" means the source folder just chosen.
    s.download_dir = profile_text(app, "Download", "SourceDir", s.download_dir, kPathLimit);
    s.target_dir = profile_text(app, "Download", "TargetDir", s.download_dir, kPathLimit);
  }

  // An unknown word matches no branch and leaves the protocol_http set by the reset in
  // load_settings.
  if (strcasecmp(protocol_text.c_str(), "ftp") == 0)
    s.protocol = protocol_ftp;
  else if (strcasecmp(protocol_text.c_str(), "http") == 0)
    s.protocol = protocol_http;
  else if (strcasecmp(protocol_text.c_str(), "https") == 0)
    s.protocol = protocol_https;
  // Done before the write-back, so the file also receives the folder with its separator.
  if (!ends_with_separator(s.download_dir)) s.download_dir += '\\';

  app.WriteProfileString("Download", "Server", s.server.c_str());
  app.WriteProfileString("Download", "UserName", s.user_name.c_str());
  // Scrambling again also converts a password that was read in the older "~" form to the current
  // one.
  app.WriteProfileString("Download", "Password", scramble_text(s.password).c_str());
  app.WriteProfileString("Download", "DownloadDir", s.download_dir.c_str());
  app.WriteProfileString("Download", "ServerDir", s.server_dir.c_str());
  app.WriteProfileInt("Download", "Port", s.port);
  app.WriteProfileInt("Download", "RetryCount", s.retry_count);
  // The text as read is written, not the protocol chosen from it: "gopher" stays in the file while
  // the run uses HTTP.
  app.WriteProfileString("Download", "Protocol", protocol_text.c_str());
}

// Follows the same registry-then-file order, but writes nothing back, so the registry defaults
// keep counting for as long as the file lacks the keys.
void load_proxy(CWinApp& app, engine_settings& s) {
  const HKEY user = HKEY_CURRENT_USER;
  const int auto_proxy = registry_int(user, kProxyKey, "AutoProxy", s.auto_proxy ? 1 : 0);
  const int use_proxy = registry_int(user, kProxyKey, "UseProxy", s.use_proxy ? 1 : 0);
  const int authorization =
      registry_int(user, kProxyKey, "ProxyAuthorization", s.proxy_authorization ? 1 : 0);
  const std::string proxy_user = registry_string(user, kProxyKey, "ProxyUser", kRegistryProxy, "");
  // In the current scrambled form, 64 bytes hold ten groups and the NUL (2 + 10 * 6 + 1 = 63), a
  // password of up to 40 characters; a longer one counts as absent. The empty default needs no
  // scrambling, since unscramble_text turns it into an empty text.
  const std::string proxy_passwd =
      registry_string(user, kProxyKey, "ProxyPasswd", kRegistryProxy, "");
  const std::string server = registry_string(user, kProxyKey, "Server", kRegistryProxy, "");
  // Only 1 turns this flag and "UseProxy" on, while "ProxyAuthorization" accepts any nonzero
  // value: a 2 is off here and on there.
  s.auto_proxy = profile_int(app, "Proxy", "AutoProxy", auto_proxy) == 1;
  s.proxy_port = profile_int(app, "Proxy", "Port", s.proxy_port);
  s.use_proxy = profile_int(app, "Proxy", "UseProxy", use_proxy) == 1;
  s.proxy_authorization = profile_int(app, "Proxy", "ProxyAuthorization", authorization) != 0;
  const std::string user_text = profile_text(app, "Proxy", "ProxyUser", proxy_user, kProxyLimit);
  const std::string passwd_text =
      cut(unscramble_text(profile_text(app, "Proxy", "ProxyPasswd", proxy_passwd, SIZE_MAX)),
          kProxyLimit);
  const std::string server_text = profile_text(app, "Proxy", "Server", server, kPathLimit);
  if (!user_text.empty()) s.proxy_user = user_text;
  if (!passwd_text.empty()) s.proxy_password = passwd_text;
  if (!server_text.empty()) s.proxy_server = server_text;
}

// The application owns its profile name as a heap string: the old one is freed and the new one
// must be a malloc copy, because the next call frees it in turn.
void use_settings_file(CWinApp& app, const std::string& path) {
  std::free(const_cast<char*>(app.m_pszProfileName));
  app.m_pszProfileName = strdup(path.c_str());
}

}  // namespace

// The order matters. The reset comes first, since it would wipe the corporate values; the settings
// file must be chosen before the first profile call, and created privately before load_log makes
// the first write to it.
void load_settings(CWinApp& application, int mode) {
  engine_settings& s = settings();
  // Starting from the defaults keeps values of an earlier run in this process from showing through
  // where a key is now missing.
  s = engine_settings{};
  load_corporate_settings();
  s.settings_path = settings_file_path(application, mode);
  use_settings_file(application, s.settings_path);
  create_private_file(s.settings_path);
  load_log(application, s);
  load_download(application, s, mode);

  // The counter is only read here, with the registry as its default; neither it nor
  // "BackupMaxCount" is written back.
  s.counter = profile_int(application, "UpdateCounter", "Counter",
                          registry_int(HKEY_CURRENT_USER, kCounterKey, "Counter", 0));
  s.backup_max_count = profile_int(application, "UpdateCounter", "BackupMaxCount", 5);

  const int stable = registry_int(HKEY_CURRENT_USER, kGeneralKey, "Stable", 1);
  s.stable = profile_int(application, "General", "Stable", stable) != 0;
  application.WriteProfileInt("General", "Stable", s.stable ? 1 : 0);

  load_proxy(application, s);

  const int spacing = registry_int(HKEY_CURRENT_USER, kViewKey, "WizardSpacing", 11);
  s.wizard_spacing = profile_int(application, "View", "WizardSpacing", spacing);
  application.WriteProfileInt("View", "WizardSpacing", s.wizard_spacing);

  // Both work on the same record through settings() and read the profile, so they too depend on
  // use_settings_file having run.
  load_script_bounds(application);
  load_transfer_bounds(application);
}
