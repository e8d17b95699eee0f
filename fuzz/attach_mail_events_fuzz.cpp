// Fuzz target: the host's mail events in any order and with any texts fed to
// attachguard's plug-in object: header lines (sender, name parameters,
// others), attachment starts and ends with the host's names, connection
// ends and events of other kinds. Nothing breaks, and once every connection
// has ended the plug-in holds no connection state and no name.
#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "base/trace_log.h"
#include "file_protect.h"
#include "fuzz_support.h"
#include "interfaces/host_event_record.h"

namespace {

constexpr uint32_t kConnections = 4;
constexpr uint8_t kConnectionEnds[] = {7, 9, 12};
const char* const kHeaders[] = {"From", "CONTENT-TYPE", "Content-Disposition", "Subject"};

HMODULE attachguard() {
  static const HMODULE module = [] {
    namespace fs = std::filesystem;
    const std::string folder = std::string(std::getenv("HARBELT_ROOT")) + "/attach/";
    fs::create_directories(folder);
    for (const char* file : {"attachguard.hfp", "libhbmfc.so"})
      fs::copy_file(std::string(HBFUZZ_OUT_DIR) + "/" + file, folder + file, fs::copy_options::overwrite_existing);
    HMODULE loaded = LoadLibraryA((folder + "attachguard.hfp").c_str());
    HB_FUZZ_CHECK(loaded != nullptr);
    return loaded;
  }();
  return module;
}

void deliver(CFileProtect* plugin, uint8_t category, uint8_t code, uint32_t connection, const std::string& payload) {
  std::vector<uint64_t> storage((sizeof(host_event_record) + payload.size() + 7) / 8 + 1, 0);
  auto* event = new (storage.data()) host_event_record;
  event->category = category;
  event->code = code;
  event->request_id = connection;
  std::memcpy(storage.data() + 2, payload.data(), payload.size());
  static_cast<harbelt_plugin*>(plugin)->command(plugin_command_set, plugin_command::host_event, event, 0);
}

// A header line: byte 16 zero, the name's length, the name and its zero, the value and its zero.
std::string header(const std::string& name, std::string_view value) {
  return std::string(1, '\0') + static_cast<char>(name.size()) + name + '\0' + std::string(value) + '\0';
}

std::string connection_end(uint32_t connection) {
  std::string payload(16, '\0');
  payload.append(reinterpret_cast<const char*>(&connection), sizeof connection);
  return payload;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  hbfuzz::use_private_root();
  trace_log::set_flags(0);
  attachguard();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto entry = reinterpret_cast<get_harbelt_plugin_fn>(
      reinterpret_cast<void (*)()>(GetProcAddress(attachguard(), "get_harbelt_plugin")));
  HB_FUZZ_CHECK(entry != nullptr);
  auto* plugin = static_cast<CFileProtect*>(entry());
  HB_FUZZ_CHECK(plugin != nullptr);
  for (const char* type : {"exe", "PDF", "vbs"}) {
    auto* rule = new rule_file;
    std::strcpy(rule->file_type, type);
    rule->direction = static_cast<uint32_t>(std::strlen(type));
    plugin->settings.rules->append(rule);
  }
  hbfuzz::input in(data, size);
  while (!in.empty()) {
    const uint8_t op = in.byte();
    const uint32_t connection = in.byte() % kConnections;
    switch (op % 6) {
      case 0: deliver(plugin, 12, 1, connection, header(kHeaders[in.byte() % 4], in.part('\n'))); break;
      case 1: deliver(plugin, 12, 2, connection, std::string(1, '\0')); break;
      case 2: deliver(plugin, 12, 3, connection, std::string(in.part('\n')) + '\0'); break;
      case 3: deliver(plugin, 3, kConnectionEnds[in.byte() % 3], 0, connection_end(connection)); break;
      case 4: plugin->settings.enabled = in.byte() & 1; break;
      default: deliver(plugin, in.byte(), in.byte(), connection, std::string(24, '\0')); break;
    }
  }
  for (uint32_t connection = 0; connection < kConnections; ++connection)
    deliver(plugin, 3, 7, 0, connection_end(connection));
  HB_FUZZ_CHECK(plugin->connections.count == 0);
  HB_FUZZ_CHECK(plugin->names.count == 0);
  HB_FUZZ_CHECK(static_cast<harbelt_plugin*>(plugin)->release() == 0);
  return 0;
}
