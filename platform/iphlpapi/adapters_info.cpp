// GetAdaptersInfo: the adapter list laid out as the platform's chain of
// records, every pointer inside the caller's buffer.
#include <algorithm>
#include <cstring>
#include <vector>

#include <iphlpapi.h>

#include "core/last_error.h"
#include "iphlpapi/adapter_list.h"

namespace hb::iphlp {
namespace {

size_t bytes_needed(const std::vector<adapter>& list) {
  size_t n = 0;
  for (const adapter& a : list) n += sizeof(IP_ADAPTER_INFO) + (a.addresses.size() - 1) * sizeof(IP_ADDR_STRING);
  return n;
}

// Copies text into a fixed field, cut short and always terminated.
template <size_t N>
void put_text(char (&field)[N], const std::string& text) {
  size_t n = std::min(text.size(), N - 1);
  std::memcpy(field, text.data(), n);
  field[n] = '\0';
}

void put_ip(IP_ADDR_STRING& to, const std::string& address, const std::string& mask) {
  put_text(to.IpAddress.String, address);
  put_text(to.IpMask.String, mask);
}

// Lays one adapter out at `at`, its further addresses right after it;
// returns the first byte past what it used.
BYTE* lay_out(const adapter& a, BYTE* at) {
  auto* info = reinterpret_cast<IP_ADAPTER_INFO*>(at);
  std::memset(info, 0, sizeof *info);
  info->ComboIndex = a.index;
  put_text(info->AdapterName, a.name);
  put_text(info->Description, a.description);
  info->AddressLength = static_cast<UINT>(std::min<size_t>(a.hardware.size(), MAX_ADAPTER_ADDRESS_LENGTH));
  std::memcpy(info->Address, a.hardware.data(), info->AddressLength);
  info->Index = a.index;
  info->Type = a.type;
  put_ip(info->IpAddressList, a.addresses[0].address, a.addresses[0].mask);
  put_ip(info->GatewayList, a.gateway.empty() ? "0.0.0.0" : a.gateway, a.gateway.empty() ? "0.0.0.0" : "255.255.255.255");
  BYTE* next = at + sizeof *info;
  IP_ADDR_STRING* last = &info->IpAddressList;
  for (size_t i = 1; i < a.addresses.size(); ++i) {
    auto* more = reinterpret_cast<IP_ADDR_STRING*>(next);
    std::memset(more, 0, sizeof *more);
    put_ip(*more, a.addresses[i].address, a.addresses[i].mask);
    last->Next = more;
    last = more;
    next += sizeof *more;
  }
  return next;
}

}  // namespace
}  // namespace hb::iphlp

using namespace hb;

DWORD WINAPI GetAdaptersInfo(PIP_ADAPTER_INFO pAdapterInfo, PULONG pOutBufLen) {
  if (!pOutBufLen) return ERROR_INVALID_PARAMETER;
  std::vector<iphlp::adapter> list;
  if (!iphlp::adapters_from_root(list)) list = iphlp::adapters_from_host();
  if (list.empty()) return ERROR_NO_DATA;
  size_t needed = iphlp::bytes_needed(list);
  if (!pAdapterInfo || *pOutBufLen < needed) {
    *pOutBufLen = static_cast<ULONG>(needed);
    return ERROR_BUFFER_OVERFLOW;
  }
  BYTE* at = reinterpret_cast<BYTE*>(pAdapterInfo);
  IP_ADAPTER_INFO* previous = nullptr;
  for (const iphlp::adapter& a : list) {
    auto* info = reinterpret_cast<IP_ADAPTER_INFO*>(at);
    at = iphlp::lay_out(a, at);
    info->CurrentIpAddress = nullptr;
    if (previous) previous->Next = info;
    previous = info;
  }
  return ERROR_SUCCESS;
}
