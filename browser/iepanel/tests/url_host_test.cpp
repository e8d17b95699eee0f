// The host the bar reports for a page's URL.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "url_host.h"

// Runs url_host over a table of URLs and copy_host over a missing, a short and an exact buffer. By
// the table a port stays part of the host, a user name and password are dropped, and "?", "#" and
// a backslash end the host just as "/" does. A quote, a space or an angle bracket in the host
// leaves no host at all.
TEST(UrlHost, TableOfUrls) {
  struct url_case {
    const char* url;
    const char* host;  // null: no host
  };
  const url_case cases[] = {
      {"http://www.example.com/", "www.example.com"},
      {"http://www.example.com", "www.example.com"},
      {"http://www.example.com:8080/a/b.html", "www.example.com:8080"},
      {"https://user:pw@secure.example.org/x", "secure.example.org"},
      {"http://a.example?q=1", "a.example"},
      {"http://a.example#top", "a.example"},
      {"http://a.example\\b\\c", "a.example"},
      {"ftp://files.example_1.net/pub", "files.example_1.net"},
      {"about:blank", nullptr},
      {"file:///c:/pages/a.html", nullptr},
      {"c:\\pages\\a.html", nullptr},
      {"", nullptr},
      {"http://bad\"host/", nullptr},
      {"http://a b/", nullptr},
      {"http://<script>/", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    // The old content shows that a URL without a host also empties the string.
    std::string host = "stale";
    const bool found = url_host(c.url, &host);
    EXPECT_EQ(found, c.host != nullptr);
    EXPECT_EQ(host, c.host ? c.host : "");
  }
  std::string host;
  EXPECT_FALSE(url_host(nullptr, &host));
}

TEST(UrlHost, CopyAnswersTheLengthAndNeverWritesPastTheBuffer) {
  const std::string host = "www.example.com:8080";
  EXPECT_EQ(copy_host(host, nullptr, 0), host.size() + 1);
  // The 20-character host does not fit into 8 bytes. The fill must survive whole, so not even a
  // shortened host is written.
  char small[8];
  std::memset(small, 'z', sizeof small);
  EXPECT_EQ(copy_host(host, small, sizeof small), host.size() + 1);
  EXPECT_EQ(std::string(small, sizeof small), std::string(8, 'z'));
  // 20 characters and the NUL make 21, the smallest buffer that gets the text.
  char exact[21];
  ASSERT_EQ(sizeof exact, host.size() + 1);
  EXPECT_EQ(copy_host(host, exact, sizeof exact), host.size() + 1);
  EXPECT_STREQ(exact, host.c_str());
  EXPECT_EQ(copy_host("", exact, sizeof exact), 0u);
}
