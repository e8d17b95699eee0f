// The network parameters: the domain and servers of the resolver's settings
// in the root, and the buffer-size protocol callers follow.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <iphlpapi.h>
#include <hb_testing.h>
#include "hb_test.h"

namespace {

struct seen_params {
  std::string domain;
  std::vector<std::string> servers;
  bool operator==(const seen_params&) const = default;
};

class NetworkParams : public ::testing::Test {
 protected:
  void TearDown() override { std::remove((hbtest::root_dir() + "/resolv.conf").c_str()); }

  // As callers ask: a first buffer too small for this build's record, then
  // one of the size asked for, with guard bytes after it.
  static seen_params ask(DWORD& rc) {
    std::vector<unsigned char> first(64, 0xCD);
    ULONG size = static_cast<ULONG>(first.size());
    rc = GetNetworkParams(reinterpret_cast<PFIXED_INFO>(first.data()), &size);
    if (rc != ERROR_BUFFER_OVERFLOW) return {};
    for (unsigned char c : first) EXPECT_EQ(c, 0xCD);
    EXPECT_GE(size, sizeof(FIXED_INFO));
    std::vector<FIXED_INFO> storage(size / sizeof(FIXED_INFO) + 2);
    auto* bytes = reinterpret_cast<unsigned char*>(storage.data());
    std::memset(bytes, 0xCD, storage.size() * sizeof(FIXED_INFO));
    rc = GetNetworkParams(storage.data(), &size);
    for (size_t i = size; i < storage.size() * sizeof(FIXED_INFO); ++i) EXPECT_EQ(bytes[i], 0xCD) << i;
    seen_params out{storage[0].DomainName, {}};
    for (IP_ADDR_STRING* s = &storage[0].DnsServerList; s && s->IpAddress.String[0]; s = s->Next) {
      EXPECT_TRUE(reinterpret_cast<unsigned char*>(s) >= bytes && reinterpret_cast<unsigned char*>(s) < bytes + size);
      out.servers.push_back(s->IpAddress.String);
    }
    return out;
  }
};

TEST_F(NetworkParams, FromTheRootsResolverSettings) {
  const struct {
    const char* text;
    seen_params expected;
  } cases[] = {
      {"domain corp.example\nnameserver 10.0.0.53\n", {"corp.example", {"10.0.0.53"}}},
      {"search first.example second.example\n", {"first.example", {}}},
      {"search s.example\ndomain d.example\n", {"d.example", {}}},
      {"# domain commented.example\nnameserver ::1\nnameserver 10.1.1.1\nnameserver 10.2.2.2\n",
       {"", {"10.1.1.1", "10.2.2.2"}}},
      {"domain\n", {"", {}}},
      {"", {"", {}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    ASSERT_TRUE(hbtest::write_file(hbtest::root_dir() + "/resolv.conf", c.text));
    DWORD rc = 0;
    EXPECT_EQ(ask(rc), c.expected);
    EXPECT_EQ(rc, static_cast<DWORD>(NO_ERROR));
  }
}

TEST_F(NetworkParams, ALongDomainIsCutToItsField) {
  ASSERT_TRUE(hbtest::write_file(hbtest::root_dir() + "/resolv.conf", "domain " + std::string(300, 'd') + "\n"));
  DWORD rc = 0;
  EXPECT_EQ(ask(rc).domain, std::string(MAX_DOMAIN_NAME_LEN + 3, 'd'));
}

TEST_F(NetworkParams, WithoutSizeTheCallIsRefused) {
  ASSERT_TRUE(hbtest::write_file(hbtest::root_dir() + "/resolv.conf", "nameserver 10.0.0.1\n"));
  EXPECT_EQ(GetNetworkParams(nullptr, nullptr), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  ULONG size = 0;
  EXPECT_EQ(GetNetworkParams(nullptr, &size), static_cast<DWORD>(ERROR_BUFFER_OVERFLOW));
  EXPECT_EQ(size, sizeof(FIXED_INFO));
}

}  // namespace
