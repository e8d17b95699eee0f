// The download link's address from "hb_links.ini", and its hand-over to the host.
#include "ads_download_link.h"

#include <cstdint>
#include <cstring>

#include <windows.h>

#include "interfaces/harbelt_core.h"

namespace {

constexpr char kLinksFile[] = "hb_links.ini";
constexpr char kSection[] = "HttpLinks";
constexpr char kKey[] = "AdsImportList";
constexpr char kDefault[] = "https://forum.harbelt.example/ad-blocking-lists";
constexpr char kLanguageKey[] = "Software\\Quellor\\Harbelt Firewall\\Language";

std::string links_path() {
  char path[MAX_PATH] = {};
  const DWORD length = GetModuleFileNameA(nullptr, path, sizeof path);
  // A result as large as the buffer means the path was cut. The bare name returned then makes the
  // profile functions look in the Windows directory.
  if (length == 0 || length >= sizeof path) return kLinksFile;
  std::string folder(path, length);
  const size_t slash = folder.find_last_of("/\\");
  // The slash is kept, so "C:\Fw\host.exe" gives "C:\Fw\hb_links.ini".
  return (slash == std::string::npos ? std::string() : folder.substr(0, slash + 1)) + kLinksFile;
}

std::string language_code() {
  char value[16] = {};
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kLanguageKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return {};
  // One byte less than the buffer: registry text may come without its zero, and the last byte
  // stays zero to end it. A value over 15 bytes fails the query and counts as no language.
  DWORD size = sizeof value - 1;
  const LONG read = RegQueryValueExA(key, nullptr, nullptr, nullptr, reinterpret_cast<BYTE*>(value), &size);
  RegCloseKey(key);
  return read == ERROR_SUCCESS ? std::string(value) : std::string();
}

// The key's value (default def), written back.
std::string kept_value(const std::string& key, const std::string& def, const std::string& file) {
  char value[256] = {};
  GetPrivateProfileStringA(kSection, key.c_str(), def.c_str(), value, sizeof value, file.c_str());
  // Writing the value back creates a missing key, so the file shows each address that can be
  // edited.
  WritePrivateProfileStringA(kSection, key.c_str(), value, file.c_str());
  return value;
}

}  // namespace

std::string ads_import_list_address() {
  const std::string file = links_path();
  std::string address = kept_value(kKey, kDefault, file);
  // For "de" the key "AdsImportList_de" is read with the general address as its default. Once
  // written back it holds its own value, and later edits of the general key no longer reach it.
  if (const std::string language = language_code(); !language.empty())
    address = kept_value(std::string(kKey) + "_" + language, address, file);
  return address;
}

bool open_ads_import_list(harbelt_core* host) {
  // Resolved before the host is checked, so the file is filled in even when there is no host.
  const std::string address = ads_import_list_address();
  // The file is anyone's to edit: only web addresses go to the host to open.
  if (!host || (_strnicmp(address.c_str(), "http://", 7) != 0 && _strnicmp(address.c_str(), "https://", 8) != 0))
    return false;
  host_query_input input;
  // The record carries a bare pointer into address, which lives only until this function returns.
  input.first = reinterpret_cast<uintptr_t>(address.c_str());
  host->query(host_query::open_help_link, &input, sizeof input, nullptr, 0);
  // Means that the address was handed over; the query's own result is not looked at.
  return true;
}
