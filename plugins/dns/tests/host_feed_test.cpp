// The host stand-in's DNS lines in process: the driver double's messages
// reach a record cache as command 39, its requests come back through the
// host's rule service, and each outcome is journaled.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include <hb_testing.h>
#include "hb_test.h"

#include "dns_cache_fixture.h"
#include "host_feed.h"
#include "host_services.h"
#include "interfaces/harbelt_plugin.h"
#include "interfaces/host_event_record.h"

namespace {

// A plug-in that is only a record cache on the host's rule service.
class cache_plugin : public harbelt_plugin {
 public:
  // The service pointer is stored before any message can arrive, because the cache sends its
  // requests back through it. In hosted_cache it points at host.rules, so the host must be built
  // before this plug-in and outlive it.
  explicit cache_plugin(engine_service* service) { cache.engine = service; }
  // Both counts are constant because the plug-in is a plain member of hosted_cache. Its lifetime
  // follows that object, and a release must not delete it.
  ULONG add_ref() override { return 1; }
  ULONG release() override { return 1; }
  void* query_interface(const GUID&) override { return nullptr; }
  // Returns 1 for a DNS cache message alone, which is the "-> 1" that the journal shows after "dns
  // message 5". A driver start and a host event are acted on but fall through to 0, as does any
  // code that is not handled.
  int command(const GUID& set, int code, void* data, int) override {
    if (set != plugin_command_set) return 0;
    if (code == plugin_command::dns_cache_message) {
      cache.on_dns_message(static_cast<const dns_cache_message*>(data));
      return 1;
    }
    if (code == plugin_command::driver_started) cache.on_driver_init();
    if (code == plugin_command::host_event && data) {
      // The event is binary and holds zero bytes, so the length is given explicitly; building the
      // string from the pointer alone would stop at the first zero. The sender must supply at
      // least 64 readable bytes.
      events.push_back(std::string(static_cast<const char*>(data), 64));
    }
    return 0;
  }
  test_record_cache cache;
  std::vector<std::string> events;
};

struct hosted_cache {
  // The log under the machine root is shared with other tests, so its size is noted before the
  // host member is constructed. Whatever this host writes lies past that offset.
  hosted_cache() : journal_start(hbtest::read_file(hbtest::root_dir() + "/harbelt.log").size()) {
    host.add_plugin(id, &plugin);
    plugins.push_back({"dnsstore.hfp", nullptr, &plugin, id, "DNS Cache", "DNS"});
  }
  // The journal lines written since this host started that hold the text.
  std::vector<std::string> journal(const std::string& holding) const {
    std::vector<std::string> out;
    std::string text = hbtest::read_file(hbtest::root_dir() + "/harbelt.log");
    // If the log is now shorter than it was at the start, the offset is clamped to its end and the
    // result is empty, where substr would otherwise be given a start out of range.
    size_t at = std::min(journal_start, text.size());
    while (at < text.size()) {
      size_t end = text.find('\n', at);
      // A last line without a newline runs to the end of the text. The step to end + 1 then passes
      // the size and ends the loop.
      if (end == std::string::npos) end = text.size();
      std::string line = text.substr(at, end - at);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      // The feed's own lines ("feed <line>") are not the outcomes.
      if (line.find(holding) != std::string::npos && line.find("feed") == std::string::npos)
        out.push_back(line.substr(line.find(holding)));
      at = end + 1;
    }
    return out;
  }
  // The order of these members matters, since they are constructed top to bottom: journal_start
  // before the host can write, host before the plug-in that takes &host.rules, and plugins before
  // the feed that is given both.
  size_t journal_start;
  GUID id{0x1234, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}};
  host_services host;
  cache_plugin plugin{&host.rules};
  std::vector<hosted_plugin> plugins;
  host_feed feed{host, plugins};
};

// Each accepted line journals the driver message first and then the outcome. The message number is
// not the event type the cache records: message 5 gives event 0, 6 gives 1, 4 gives 2 and 3 gives
// 3. A hit on an unknown name sends no message and journals its outcome alone.
TEST(DnsHostFeed, TheDriversEventsReachTheCache) {
  hosted_cache h;
  h.feed.run("dns new www.a.example 10.0.0.1,10.0.0.2");
  h.feed.run("dns new-ptr 10.20.30.40 x.example,y.example");
  h.feed.run("dns hit WWW.A.EXAMPLE");
  h.feed.run("dns cannot 192.168.0.1");
  h.feed.run("dns removed 10.20.30.40");
  h.feed.run("dns hit nobody.example");
  h.feed.run("dns new");
  EXPECT_EQ(h.plugin.cache.events,
            (std::vector<std::string>{"0|www.a.example|10.0.0.1, 10.0.0.2", "0|x.example, y.example|10.20.30.40",
                                      "2|www.a.example|10.0.0.1, 10.0.0.2", "3|---|192.168.0.1",
                                      "1|x.example, y.example|10.20.30.40"}));
  EXPECT_EQ(h.plugin.cache.ids(), (std::vector<uint32_t>{1}));
  EXPECT_EQ(h.journal("dns "),
            (std::vector<std::string>{"dns message 5 -> 1", "dns new www.a.example -> id 1", "dns message 5 -> 1",
                                      "dns new-ptr 10.20.30.40 -> id 2", "dns message 4 -> 1",
                                      "dns hit WWW.A.EXAMPLE -> reported", "dns message 3 -> 1",
                                      "dns cannot 192.168.0.1 -> reported", "dns message 6 -> 1",
                                      "dns removed 10.20.30.40 -> reported", "dns hit nobody.example -> no such record"}));
  EXPECT_NE(hbtest::read_file(hbtest::root_dir() + "/harbelt.log").find("feed: cannot run \"dns new\""), std::string::npos);
}

TEST(DnsHostFeed, RemovalsAndRestoredRecordsGoThroughTheRuleService) {
  hosted_cache h;
  h.plugin.cache.cache_path = hbtest::root_dir() + "/feed_dns.log";  // a file of its own
  // With a limit of two, the third name pushes out one.example. New records go to the head, so the
  // oldest one sits at the tail.
  h.plugin.cache.live.MaxRecordsCount = 2;
  h.feed.run("driver-start");
  h.feed.run("dns new one.example 10.0.0.1");
  h.feed.run("dns new two.example");
  h.feed.run("dns new three.example");
  // The tail went, from the list and from the driver.
  EXPECT_EQ(h.journal("engine_service send_record 4 2"),
            (std::vector<std::string>{"engine_service send_record 4 2 12 4f4e452e4558414d504c4500"}));
  EXPECT_EQ(h.host.dns_driver.size(), 2u);
  h.plugin.cache.save_cache();

  // A second host: the saved records come back restored, in their order.
  hosted_cache again;
  // The path is set before driver-start because the saved records are read while that command is
  // handled. The file is the one link between the two hosts.
  again.plugin.cache.cache_path = h.plugin.cache.cache_path;
  again.feed.run("driver-start");
  EXPECT_EQ(again.host.dns_driver.size(), 2u);
  std::vector<std::string> names;
  // GetNext returns the record at p and moves p on; p turns null after the tail, which ends the
  // loop.
  for (POSITION p = again.plugin.cache.GetHeadPosition(); p;) names.push_back(again.plugin.cache.GetNext(p)->host_name);
  EXPECT_EQ(names, (std::vector<std::string>{"three.example", "two.example"}));
  // Restored records reach the list and the driver, but they are not counted as new.
  EXPECT_EQ(again.plugin.cache.counters[dns_counter::new_records], 0);
}

// The second line's extra 5 ends up in byte 49, which is 4 when the line leaves it out. The third
// line has no port on its first address, so it produces no event and two are expected from three
// lines.
TEST(DnsHostFeed, TheMalformedRequestEvent) {
  hosted_cache h;
  h.feed.run("dns malformed 10.1.2.3:1053 10.9.8.7:53 1911");
  h.feed.run("dns malformed 10.1.2.3:1053 10.9.8.7:53 7 5");
  h.feed.run("dns malformed 10.1.2.3 10.9.8.7:53 7");
  ASSERT_EQ(h.plugin.events.size(), 2u);
  const auto* first = reinterpret_cast<const unsigned char*>(h.plugin.events[0].data());
  EXPECT_EQ(first[2], 3);
  EXPECT_EQ(first[3], 1);
  uint32_t src, dst, code;
  uint16_t src_port, dst_port;
  // The fields are copied out by offset, since reading them through a cast pointer into a
  // character buffer could break alignment and aliasing rules.
  std::memcpy(&src, first + 20, 4);
  std::memcpy(&dst, first + 24, 4);
  std::memcpy(&src_port, first + 28, 2);
  std::memcpy(&dst_port, first + 30, 2);
  std::memcpy(&code, first + 44, 4);
  EXPECT_EQ(src, 10u | 1u << 8 | 2u << 16 | 3u << 24);
  EXPECT_EQ(dst, 10u | 9u << 8 | 8u << 16 | 7u << 24);
  EXPECT_EQ(src_port, 1053);
  EXPECT_EQ(dst_port, 53);
  EXPECT_EQ(code, 1911u);
  EXPECT_EQ(first[49], 4);
  EXPECT_EQ(static_cast<unsigned char>(h.plugin.events[1][49]), 5);
}

}  // namespace
