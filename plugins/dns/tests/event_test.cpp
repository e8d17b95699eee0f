// Tests of the DNS cache's event texts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dns_event.h"
#include "dnsstore_ids.h"

namespace {

// Checks how event types, addresses and names become the texts shown in the log, first through the
// free functions and then through an event's columns. Types from 4 up have no text and give id 0.
TEST(dns_event, type_names) {
  const struct {
    uint32_t type;
    UINT id;
  } cases[] = {{0, IDS_EVENT_NEW}, {1, IDS_EVENT_DELETED}, {2, IDS_EVENT_HITS}, {3, IDS_EVENT_CANNOT_CACHE},
               {4, 0},             {7, 0},                 {0xFFFFFFFF, 0}};
  for (const auto& c : cases) EXPECT_EQ(dns_event_text_id(c.type), c.id) << c.type;
}

TEST(dns_event, ip_and_host_texts) {
  // The first octet is the lowest byte: 0A is 10, 14 is 20, 1E is 30 and 28 is 40.
  EXPECT_EQ(dns_address_text(0x281E140A), "10.20.30.40");
  EXPECT_EQ(dns_address_text(0xFFFFFFFF), "255.255.255.255");
  const uint32_t two[] = {0x0100007F, 0x08080808};
  EXPECT_EQ(dns_addresses_text(two, 2), "127.0.0.1, 8.8.8.8");
  EXPECT_EQ(dns_addresses_text(two, 0), "*");
  EXPECT_EQ(dns_addresses_text(nullptr, 3), "*");
  const struct {
    std::vector<std::string> names;
    // A repeated name is listed once, at its first place, and an empty list reads "*".
    const char* text;
  } cases[] = {{{"a", "b", "c"}, "a, b, c"}, {{}, "*"}, {{"a", "b", "a"}, "a, b"}, {{"x"}, "x"}};
  for (const auto& c : cases) EXPECT_EQ(dns_names_text(c.names), c.text);
}

TEST(dns_event, record_texts_by_column) {
  DnsCacheEvent event(nullptr);
  // Type 9 has no text, so its event column is empty, just as an unknown column is.
  event.type = 9;
  event.ip = "1.2.3.4";
  event.host = "host.example";
  EXPECT_STREQ(event.get_text(IDS_COL_IP), "1.2.3.4");
  EXPECT_STREQ(event.get_text(IDS_COL_DOMAIN), "host.example");
  EXPECT_STREQ(event.get_text(IDS_COL_EVENT), "");
  EXPECT_STREQ(event.get_text(12345), "");
  EXPECT_EQ(event.kind, 1);
  EXPECT_EQ(event.reserved, 0);
}

}  // namespace
