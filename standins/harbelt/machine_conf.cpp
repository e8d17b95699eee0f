// The host's "machine.conf": its corporate settings in the binary
// configuration form, written whole.
#include "machine_conf.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include <windows.h>

#include "interfaces/machine_conf_format.h"

namespace {

void put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

struct value {
  const char* name;
  std::vector<uint8_t> bytes;
};

}  // namespace

bool parse_corporate(const char* text, corporate_settings& out, std::string& error) {
  unsigned version = 0, a = 0, b = 0, c = 0, d = 0, port = 0;
  char rest = 0;
  if (std::sscanf(text, "%u,%u.%u.%u.%u,%u%c", &version, &a, &b, &c, &d, &port, &rest) != 6 ||
      version > 255 || a > 255 || b > 255 || c > 255 || d > 255 || port > 65535) {
    error =
        std::string("--corporate: '") + text + "' is not VERSION,ADDRESS,PORT (1,10.0.0.5,8802)";
    return false;
  }
  out.version = static_cast<uint8_t>(version);
  const unsigned parts[4] = {a, b, c, d};
  for (int i = 0; i < 4; ++i) out.address[i] = static_cast<uint8_t>(parts[i]);
  out.port = static_cast<uint16_t>(port);
  return true;
}

std::vector<uint8_t> machine_conf_bytes(const corporate_settings& corporate) {
  // The values in the order the configuration store walks a section's
  // names (case ignored, the greatest first), in the tree and in the data
  // block alike, so the file is the one the store itself would write.
  const value values[] = {
      {"CorporateVersion", {corporate.version}},
      {"AUSPort",
       {static_cast<uint8_t>(corporate.port), static_cast<uint8_t>(corporate.port >> 8)}},
      {"AUSAddr", {corporate.address, corporate.address + 4}},
  };
  constexpr char kSection[] = "Corporate";
  std::vector<uint8_t> data;
  for (const value& v : values) data.insert(data.end(), v.bytes.begin(), v.bytes.end());

  // The name table lists the texts sorted with case; identifiers from 1.
  std::vector<std::string> names = {kSection};
  for (const value& v : values) names.emplace_back(v.name);
  std::sort(names.begin(), names.end());
  auto id_of = [&](const std::string& name) {
    return static_cast<uint32_t>(std::find(names.begin(), names.end(), name) - names.begin() + 1);
  };

  std::vector<uint8_t> out;
  put32(out, machine_conf::magic);
  put32(out, machine_conf::current_version);
  put32(out, static_cast<uint32_t>(data.size()));
  std::vector<uint8_t> block = data;
  machine_conf::combine_data(block.data(), block.size());
  out.insert(out.end(), block.begin(), block.end());
  for (const std::string& name : names) {
    put32(out, id_of(name));
    put32(out, static_cast<uint32_t>(name.size() + 1));
    out.insert(out.end(), name.begin(), name.end());
    out.push_back(0);
  }
  put32(out, 0);

  out.push_back(machine_conf::tag_section);  // the root, without a value of its own
  out.push_back(0);
  out.push_back(machine_conf::tag_section);  // "Corporate", the same
  out.push_back(0);
  uint32_t offset = 0;
  for (const value& v : values) {
    const auto length = static_cast<uint32_t>(v.bytes.size());
    out.push_back(machine_conf::tag_length1);  // every value here is shorter than 256 bytes
    put32(out, offset);
    out.push_back(static_cast<uint8_t>(length));
    put32(out, id_of(v.name));
    offset += length;
  }
  out.push_back(machine_conf::tag_section_end);
  put32(out, id_of(kSection));
  out.push_back(machine_conf::tag_section_end);
  return out;
}

bool write_machine_conf(const std::string& path, const corporate_settings& corporate) {
  const std::vector<uint8_t> bytes = machine_conf_bytes(corporate);
  const std::string temporary = path + ".new";
  HANDLE file = CreateFileA(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  const bool ok =
      WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
      written == bytes.size() && FlushFileBuffers(file);
  CloseHandle(file);
  if (ok && MoveFileExA(temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING)) return true;
  DeleteFileA(temporary.c_str());
  return false;
}
