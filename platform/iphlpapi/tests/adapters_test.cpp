// The adapter list: from the root's list and from the host, with the
// buffer-size protocol and a chain that stays inside the caller's buffer.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <iphlpapi.h>
#include <hb_testing.h>
#include "hb_test.h"

namespace {

struct seen_adapter {
  std::string name, description, hardware, gateway;
  std::vector<std::string> addresses;  // "ip/mask"
  UINT type;
  bool operator==(const seen_adapter&) const = default;
};

std::string hex(const BYTE* b, UINT n) {
  std::string out;
  char part[4];
  for (UINT i = 0; i < n; ++i) {
    std::snprintf(part, sizeof part, i ? "-%02x" : "%02x", b[i]);
    out += part;
  }
  return out;
}

// Asks twice as callers do: for the size, then with a buffer of that size
// and guard bytes after it, which must stay untouched. Every link of the
// chain must point into the buffer.
std::vector<seen_adapter> adapters(DWORD& rc) {
  ULONG size = 0;
  rc = GetAdaptersInfo(nullptr, &size);
  if (rc != ERROR_BUFFER_OVERFLOW) return {};
  EXPECT_GE(size, sizeof(IP_ADAPTER_INFO));
  ULONG too_small = size - 1;
  std::vector<unsigned char> small(too_small + 64, 0xCD);
  EXPECT_EQ(GetAdaptersInfo(reinterpret_cast<PIP_ADAPTER_INFO>(small.data()), &too_small), ERROR_BUFFER_OVERFLOW);
  EXPECT_EQ(too_small, size);
  for (unsigned char c : small) EXPECT_EQ(c, 0xCD);

  std::vector<IP_ADAPTER_INFO> storage(size / sizeof(IP_ADAPTER_INFO) + 2);
  auto* bytes = reinterpret_cast<unsigned char*>(storage.data());
  std::memset(bytes, 0xCD, storage.size() * sizeof(IP_ADAPTER_INFO));
  rc = GetAdaptersInfo(storage.data(), &size);
  for (size_t i = size; i < storage.size() * sizeof(IP_ADAPTER_INFO); ++i) EXPECT_EQ(bytes[i], 0xCD) << i;
  auto inside = [&](const void* p) { return p >= bytes && p < bytes + size; };
  std::vector<seen_adapter> out;
  for (IP_ADAPTER_INFO* a = storage.data(); a; a = a->Next) {
    EXPECT_TRUE(inside(a));
    seen_adapter s{a->AdapterName, a->Description, hex(a->Address, a->AddressLength), a->GatewayList.IpAddress.String,
                   {}, a->Type};
    for (IP_ADDR_STRING* ip = &a->IpAddressList; ip; ip = ip->Next) {
      EXPECT_TRUE(inside(ip));
      s.addresses.push_back(std::string(ip->IpAddress.String) + "/" + ip->IpMask.String);
    }
    out.push_back(s);
  }
  return out;
}

TEST(Adapters, FromTheRootsList) {
  ASSERT_TRUE(hbtest::write_file(hbtest::root_dir() + "/adapters.lst",
                                 "# name|description|address|ip/mask ...|gateway\n"
                                 "eth9|Cable not plugged|00-16-3e-01-02-03|0.0.0.0/0.0.0.0|\n"
                                 "\n"
                                 "eth0 | Office LAN | 00-16-3e-0a-0b-0c | 192.168.7.20/255.255.255.0 10.0.0.5/255.0.0.0 | 192.168.7.1\n"
                                 "broken line without addresses\n"));
  DWORD rc = 0;
  auto list = adapters(rc);
  ASSERT_EQ(rc, static_cast<DWORD>(ERROR_SUCCESS));
  std::vector<seen_adapter> expected = {
      {"eth9", "Cable not plugged", "00-16-3e-01-02-03", "0.0.0.0", {"0.0.0.0/0.0.0.0"}, MIB_IF_TYPE_ETHERNET},
      {"eth0", "Office LAN", "00-16-3e-0a-0b-0c", "192.168.7.1", {"192.168.7.20/255.255.255.0", "10.0.0.5/255.0.0.0"},
       MIB_IF_TYPE_ETHERNET}};
  EXPECT_EQ(list, expected);
}

TEST(Adapters, AListWithoutAdaptersHasNoData) {
  ASSERT_TRUE(hbtest::write_file(hbtest::root_dir() + "/adapters.lst", "# none here\n"));
  ULONG size = 0;
  EXPECT_EQ(GetAdaptersInfo(nullptr, &size), static_cast<DWORD>(ERROR_NO_DATA));
  EXPECT_EQ(GetAdaptersInfo(nullptr, nullptr), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

// The host's IPv4 interfaces, the loopback last.
TEST(Adapters, FromTheHost) {
  DWORD rc = 0;
  auto list = adapters(rc);
  ASSERT_EQ(rc, static_cast<DWORD>(ERROR_SUCCESS));
  ASSERT_FALSE(list.empty());
  bool loopback_seen = false;
  for (const auto& a : list) {
    EXPECT_FALSE(a.name.empty());
    EXPECT_FALSE(a.addresses.empty());
    EXPECT_FALSE(loopback_seen) << "the loopback comes last";
    loopback_seen = a.type == MIB_IF_TYPE_LOOPBACK;
  }
  if (loopback_seen) {
    EXPECT_EQ(list.back().addresses.front(), "127.0.0.1/255.0.0.0");
  }
}

TEST(Adapters, FoundByNameInItsLibrary) {
  HMODULE m = LoadLibraryA("iphlpapi.dll");
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(reinterpret_cast<void*>(GetProcAddress(m, "GetAdaptersInfo")), reinterpret_cast<void*>(&GetAdaptersInfo));
  FreeLibrary(m);
}

}  // namespace
