// The band's location changes.
#include <gtest/gtest.h>

#include <string>

#include "link_change.h"

TEST(LinkChange, OneReportPerLocationAndNoneWithoutAHost) {
  link_change tracker;
  std::string host;
  EXPECT_TRUE(tracker.host_to_report(u"http://www.example.com:81/a.html", &host));
  EXPECT_EQ(host, "www.example.com:81");
  EXPECT_FALSE(tracker.host_to_report(u"http://www.example.com:81/a.html", &host))
      << "same location again";
  EXPECT_EQ(host, "");
  EXPECT_FALSE(tracker.host_to_report(u"c:\\pages\\a.html", &host));
  EXPECT_FALSE(tracker.host_to_report(u"about:blank", &host));
  EXPECT_TRUE(tracker.host_to_report(u"http://www.example.com:81/a.html", &host))
      << "back after another location";
  EXPECT_FALSE(tracker.host_to_report(nullptr, &host));

  const std::u16string long_url = u"http://long.example/" + std::u16string(3000, u'a');
  EXPECT_TRUE(tracker.host_to_report(long_url.c_str(), &host));
  EXPECT_EQ(host, "long.example");
  EXPECT_FALSE(tracker.host_to_report(long_url.c_str(), &host));
}
