// InternetCrackUrlA: each scheme, ports, user and password, URLs without a
// host or a scheme, parts answered as pointers into the URL or as copies,
// buffers too small and a record of the wrong size.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include <wininet.h>
#include "hb_test.h"

namespace {

struct crack_case {
  const char* url;
  DWORD error;  // 0: it cracks
  const char* scheme;
  INTERNET_SCHEME number;
  const char* host;
  INTERNET_PORT port;
  const char* user;
  const char* password;
  const char* path;
  const char* extra;
};

const crack_case kCases[] = {
    {"http://www.example.com/a/b.html?q=1#top", 0, "http", INTERNET_SCHEME_HTTP, "www.example.com", 80, "", "",
     "/a/b.html", "?q=1#top"},
    {"https://secure.example.com", 0, "https", INTERNET_SCHEME_HTTPS, "secure.example.com", 443, "", "", "", ""},
    {"HTTP://Host:8080/x", 0, "HTTP", INTERNET_SCHEME_HTTP, "Host", 8080, "", "", "/x", ""},
    {"ftp://anna:secret@files.example.com:2121/pub/", 0, "ftp", INTERNET_SCHEME_FTP, "files.example.com", 2121,
     "anna", "secret", "/pub/", ""},
    {"http://joe@host/", 0, "http", INTERNET_SCHEME_HTTP, "host", 80, "joe", "", "/", ""},
    {"http://host:/p", 0, "http", INTERNET_SCHEME_HTTP, "host", 80, "", "", "/p", ""},
    {"http://[::1]:81/", 0, "http", INTERNET_SCHEME_HTTP, "[::1]", 81, "", "", "/", ""},
    {"http://host\\dir\\page", 0, "http", INTERNET_SCHEME_HTTP, "host", 80, "", "", "\\dir\\page", ""},
    {"file:///c:/pages/a.html", 0, "file", INTERNET_SCHEME_FILE, "", 0, "", "", "/c:/pages/a.html", ""},
    {"file://server/share/a.html", 0, "file", INTERNET_SCHEME_FILE, "", 0, "", "", "//server/share/a.html", ""},
    {"file:C:\\pages\\a.html", 0, "file", INTERNET_SCHEME_FILE, "", 0, "", "", "C:\\pages\\a.html", ""},
    {"about:blank", 0, "about", INTERNET_SCHEME_UNKNOWN, "", 0, "", "", "blank", ""},
    {"mailto:anna@example.com", 0, "mailto", INTERNET_SCHEME_MAILTO, "", 0, "", "", "anna@example.com", ""},
    {"www.example.com/index.html", ERROR_INTERNET_UNRECOGNIZED_SCHEME, nullptr, INTERNET_SCHEME_UNKNOWN, nullptr, 0, nullptr, nullptr, nullptr, nullptr},
    {"C:\\pages\\a.html", ERROR_INTERNET_UNRECOGNIZED_SCHEME, nullptr, INTERNET_SCHEME_UNKNOWN, nullptr, 0, nullptr, nullptr, nullptr, nullptr},
    {"/home/anna/a.html", ERROR_INTERNET_UNRECOGNIZED_SCHEME, nullptr, INTERNET_SCHEME_UNKNOWN, nullptr, 0, nullptr, nullptr, nullptr, nullptr},
    {"", ERROR_INTERNET_UNRECOGNIZED_SCHEME, nullptr, INTERNET_SCHEME_UNKNOWN, nullptr, 0, nullptr, nullptr, nullptr, nullptr},
    {"http://host:80x/", ERROR_INTERNET_INVALID_URL, nullptr, INTERNET_SCHEME_UNKNOWN, nullptr, 0, nullptr, nullptr, nullptr, nullptr},
    {"http://host:65536/", ERROR_INTERNET_INVALID_URL, nullptr, INTERNET_SCHEME_UNKNOWN, nullptr, 0, nullptr, nullptr, nullptr, nullptr},
};

class CrackUrl : public ::testing::TestWithParam<crack_case> {};

std::string text(LPSTR at, DWORD length) { return at ? std::string(at, length) : "<null>"; }

// Every part asked for as a pointer into the URL.
URL_COMPONENTSA pointers_asked() {
  URL_COMPONENTSA uc{};
  uc.dwStructSize = sizeof uc;
  uc.dwSchemeLength = uc.dwHostNameLength = uc.dwUserNameLength = uc.dwPasswordLength = uc.dwUrlPathLength =
      uc.dwExtraInfoLength = 1;
  return uc;
}

TEST_P(CrackUrl, GivesEachPartAsAPointerIntoTheUrl) {
  const crack_case& c = GetParam();
  URL_COMPONENTSA uc = pointers_asked();
  SetLastError(0);
  BOOL ok = InternetCrackUrlA(c.url, 0, 0, &uc);
  if (c.error) {
    EXPECT_FALSE(ok);
    EXPECT_EQ(GetLastError(), c.error);
    return;
  }
  ASSERT_TRUE(ok) << GetLastError();
  EXPECT_EQ(text(uc.lpszScheme, uc.dwSchemeLength), c.scheme);
  EXPECT_EQ(uc.nScheme, c.number);
  EXPECT_EQ(text(uc.lpszHostName, uc.dwHostNameLength), c.host);
  EXPECT_EQ(uc.nPort, c.port);
  EXPECT_EQ(text(uc.lpszUserName, uc.dwUserNameLength), c.user);
  EXPECT_EQ(text(uc.lpszPassword, uc.dwPasswordLength), c.password);
  EXPECT_EQ(text(uc.lpszUrlPath, uc.dwUrlPathLength), c.path);
  EXPECT_EQ(text(uc.lpszExtraInfo, uc.dwExtraInfoLength), c.extra);
  // Pointers lie inside the URL given; an empty part's at its end, where
  // a reader that goes by the text finds nothing either.
  for (LPSTR p : {uc.lpszScheme, uc.lpszHostName, uc.lpszUserName, uc.lpszPassword, uc.lpszUrlPath, uc.lpszExtraInfo}) {
    EXPECT_TRUE(p >= c.url && p <= c.url + std::strlen(c.url));
  }
  if (!*c.host) {
    EXPECT_STREQ(uc.lpszHostName, "");
  }
}

INSTANTIATE_TEST_SUITE_P(Urls, CrackUrl, ::testing::ValuesIn(kCases));

TEST(CrackUrlParts, CopiesIntoBuffersAndSaysTheSizeWhenOneIsTooSmall) {
  const char* url = "http://user:pw@www.example.com:8080/path?x";
  char host[64] = {}, path[5] = {};
  URL_COMPONENTSA uc{};
  uc.dwStructSize = sizeof uc;
  uc.lpszHostName = host;
  uc.dwHostNameLength = sizeof host;
  ASSERT_TRUE(InternetCrackUrlA(url, 0, 0, &uc));
  EXPECT_STREQ(host, "www.example.com");
  EXPECT_EQ(uc.dwHostNameLength, 15u);
  EXPECT_EQ(uc.nPort, 8080);
  EXPECT_EQ(uc.lpszUrlPath, nullptr) << "a part not asked for is left alone";

  uc.dwHostNameLength = sizeof host;
  uc.lpszUrlPath = path;
  uc.dwUrlPathLength = sizeof path;  // "/path" needs six
  EXPECT_FALSE(InternetCrackUrlA(url, 0, 0, &uc));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(uc.dwUrlPathLength, 6u);
}

TEST(CrackUrlParts, ReadsOnlyTheLengthGiven) {
  URL_COMPONENTSA uc = pointers_asked();
  ASSERT_TRUE(InternetCrackUrlA("http://host/page.html and more", 21, 0, &uc));
  EXPECT_EQ(text(uc.lpszUrlPath, uc.dwUrlPathLength), "/page.html");
}

TEST(CrackUrlParts, RefusesARecordOfAnotherSizeAndDecoding) {
  URL_COMPONENTSA uc = pointers_asked();
  uc.dwStructSize = sizeof uc - 4;
  EXPECT_FALSE(InternetCrackUrlA("http://host/", 0, 0, &uc));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_FALSE(InternetCrackUrlA("http://host/", 0, 0, nullptr));
  EXPECT_FALSE(InternetCrackUrlA(nullptr, 0, 0, &uc));

  uc.dwStructSize = URL_COMPONENTSA_SIZE32;  // the size the system's code gives
  EXPECT_TRUE(InternetCrackUrlA("http://host/", 0, 0, &uc));
  uc.dwStructSize = sizeof uc;
  EXPECT_FALSE(InternetCrackUrlA("http://host/a%20b", 0, ICU_DECODE, &uc));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

}  // namespace
