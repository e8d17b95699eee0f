// Finding a snap-in registered under HKLM "SOFTWARE\Microsoft\MMC\SnapIns"
// by its "NameString" or its braced class, with the class of its about
// object.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <windows.h>

namespace hb::host {

struct snapin_entry {
  CLSID clsid{};
  std::string name;
  std::optional<CLSID> about;
};

std::optional<snapin_entry> find_snapin(const std::string& name_or_class);

}  // namespace hb::host
