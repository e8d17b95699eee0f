// The update service's calls: open and close, start session and download.
#include "update/corporate/update_client.h"

#include <iphlpapi.h>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/trace_log.h"
#include "interfaces/corporate_update_protocol.h"
#include "update/corporate/system_text.h"

namespace cu = corporate_update;

namespace {

constexpr const char* kLogName = "qupdate.log";

// The start of every payload: its length, the client kind and the
// connection.
void payload_head(uint8_t* payload, uint32_t size, const GUID& connection) {
  cu::put_u32(payload, size);
  std::memcpy(payload + 4, cu::client_kind, 16);
  std::memcpy(payload + 20, &connection, 16);
}

using get_adapters_info_fn = DWORD(WINAPI*)(PIP_ADAPTER_INFO, PULONG);

// The first adapter address that is a real one; false when none.
bool adapter_address(get_adapters_info_fn get_adapters_info, uint8_t (&out)[4]) {
  ULONG size = 0;
  get_adapters_info(nullptr, &size);
  if (size == 0) return false;
  std::vector<uint8_t> block(size);
  auto* first = reinterpret_cast<IP_ADAPTER_INFO*>(block.data());
  if (get_adapters_info(first, &size) != ERROR_SUCCESS) return false;
  for (IP_ADAPTER_INFO* adapter = first; adapter; adapter = adapter->Next)
    for (IP_ADDR_STRING* address = &adapter->IpAddressList; address; address = address->Next) {
      int a = 0, b = 0, c = 0, d = 0;
      const char* text = address->IpAddress.String;
      if (std::sscanf(text, "%d.%d.%d.%d", &a, &b, &c, &d) != 4) continue;
      if (std::strcmp(text, "0.0.0.0") == 0 || std::strcmp(text, "127.0.0.1") == 0) continue;
      out[0] = static_cast<uint8_t>(a), out[1] = static_cast<uint8_t>(b);
      out[2] = static_cast<uint8_t>(c), out[3] = static_cast<uint8_t>(d);
      return true;
    }
  return false;
}

}  // namespace

bool update_client::session_call(uint32_t method) {
  uint8_t payload[cu::session_payload::size] = {};
  payload_head(payload, sizeof payload, connection_id_);
  return invoke(cu::update_service, method, payload, sizeof payload, nullptr) == 0;
}

bool update_client::open() {
  return session_call(cu::method_open);
}

bool update_client::close() {
  return session_call(cu::method_close);
}

bool update_client::start_session() {
  HMODULE library = LoadLibraryA("iphlpapi.dll");
  if (!library) {
    trace_log::write(kLogName, "[update_client::start_session] Can't load IPHLPAPI.DLL");
    return false;
  }
  auto get_adapters_info = reinterpret_cast<get_adapters_info_fn>(
      reinterpret_cast<void (*)()>(GetProcAddress(library, "GetAdaptersInfo")));
  if (!get_adapters_info) {
    trace_log::write("autoconf.log", "[update_client::start_session] Can't get GetAdaptersInfo");
    FreeLibrary(library);
    return false;
  }
  uint8_t payload[cu::start_payload::size] = {};
  payload_head(payload, sizeof payload, connection_id_);
  char name[cu::start_payload::computer_name_size] = {};
  DWORD length = sizeof name;
  GetComputerNameA(name, &length);
  name[254] = '\0';
  std::memcpy(payload + cu::start_payload::computer_name, name, std::strlen(name));
  uint8_t address[4] = {};
  adapter_address(get_adapters_info, address);
  FreeLibrary(library);
  std::memcpy(payload + cu::start_payload::address, address, 4);
  const std::string system = system_text();
  std::memcpy(payload + cu::start_payload::system_text, system.data(),
              std::min(system.size(), cu::start_payload::system_text_size - 1));
  return invoke(cu::update_service, cu::method_start_session, payload, sizeof payload, nullptr) ==
         0;
}

int update_client::download_file(const char* remote_name, const char* local_path) {
  if (!connected()) return -1;
  // A longer name would be cut to another file's name.
  if (!remote_name || std::strlen(remote_name) >= cu::download_payload::file_name_size) return 3;
  // Made new, so that nothing is written through a link of its name.
  if (!DeleteFileA(local_path) && GetLastError() != ERROR_FILE_NOT_FOUND) return 1;
  HANDLE file = CreateFileA(local_path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_WRITE, nullptr,
                            CREATE_NEW, FILE_ATTRIBUTE_ARCHIVE, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 1;
  uint8_t payload[cu::download_payload::size] = {};
  payload_head(payload, sizeof payload, connection_id_);
  std::memcpy(payload + cu::download_payload::file_name, remote_name, std::strlen(remote_name));
  cu::put_u32(payload + cu::download_payload::chunk_size, cu::download_payload::chunk);
  uint32_t position = 0;
  uint64_t total = 0;
  int result = 0;
  std::vector<uint8_t> reply;
  for (;;) {
    cu::put_u32(payload + cu::download_payload::position, position);
    if (invoke(cu::update_service, cu::method_download, payload, sizeof payload, &reply) != 0) {
      result = 3;
      break;
    }
    if (reply.empty()) {
      result = 4;
      break;
    }
    const size_t head = cu::download_reply::head_size;
    const uint32_t n =
        reply.size() >= head ? cu::get_u32(reply.data() + cu::download_reply::chunk_length) : 0;
    if (reply.size() < head || n > cu::download_payload::chunk ||
        uint64_t{n} + head != reply.size()) {
      result = 5;
      break;
    }
    if (std::memcmp(reply.data() + cu::download_reply::kind, cu::client_kind, 16) != 0) {
      result = 6;
      break;
    }
    total += n;
    if (size_limit && total > size_limit) {
      result = 8;
      break;
    }
    DWORD written = 0;
    if (n && (!WriteFile(file, reply.data() + head, n, &written, nullptr) || written != n)) {
      result = 7;
      break;
    }
    if (n < cu::download_payload::chunk) break;
    // The next chunk must start where this one ended.
    const uint32_t next = cu::get_u32(reply.data() + cu::download_reply::next_position);
    if (uint64_t{position} + n != next) {
      result = 5;
      break;
    }
    position = next;
  }
  CloseHandle(file);
  if (result == 8) DeleteFileA(local_path);
  return result;
}
