// The Internet functions' tests: a loopback update server over a folder of
// their own, a session, and reading a whole answer.
#pragma once

#include <gtest/gtest.h>
#include <hb_testing.h>
#include <wininet.h>

#include <filesystem>
#include <string>

#include "hb_test.h"
#include "updserver.h"

namespace inettest {

// Bytes that show where a resumed read starts.
inline std::string pattern(size_t size) {
  std::string s(size, '\0');
  for (size_t i = 0; i < size; ++i) s[i] = static_cast<char>('a' + (i * 7 + i / 26) % 26);
  return s;
}

class internet_test : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = hbtest::make_temp_dir("served");
    std::filesystem::create_directories(folder_ + "/update");
    hbtest::write_file(folder_ + "/update/file.bin", body_);
  }
  void TearDown() override {
    for (HINTERNET h : {request_, connection_, session_})
      if (h) InternetCloseHandle(h);
    server_.stop();
    HbInternetConnectTo(nullptr, nullptr);
  }
  // Starts the server with the folder; the name "updates.test" reaches it.
  void start(updserver::options o) {
    o.folder = folder_;
    std::string reason;
    ASSERT_TRUE(server_.start(o, reason)) << reason;
    ports_ = server_.bound();
    if (ports_.http > 0)
      HbInternetConnectTo("updates.test:80", ("127.0.0.1:" + std::to_string(ports_.http)).c_str());
    if (ports_.https > 0)
      HbInternetConnectTo("updates.test:443",
                          ("127.0.0.1:" + std::to_string(ports_.https)).c_str());
  }
  void open_session(DWORD access = INTERNET_OPEN_TYPE_DIRECT, const char* proxy = nullptr) {
    session_ = InternetOpenA("Quellor Update 2.7.5421.0807", access, proxy, nullptr, 0);
    ASSERT_NE(session_, nullptr);
  }
  void open_request(const char* object, DWORD flags = INTERNET_FLAG_RELOAD, INTERNET_PORT port = 80,
                    DWORD_PTR context = 0) {
    connection_ = InternetConnectA(session_, "updates.test", port, nullptr, nullptr,
                                   INTERNET_SERVICE_HTTP, 0, context);
    ASSERT_NE(connection_, nullptr);
    request_ =
        HttpOpenRequestA(connection_, "GET", object, nullptr, nullptr, nullptr, flags, context);
    ASSERT_NE(request_, nullptr);
  }
  DWORD status() {
    DWORD code = 0, size = sizeof code;
    EXPECT_TRUE(HttpQueryInfoA(request_, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &code,
                               &size, nullptr));
    return code;
  }
  // Reads to the end in 1024-byte reads, as the downloader does.
  std::string read_all(HINTERNET h) {
    std::string out;
    char buf[1024];
    DWORD n = 0;
    while (InternetReadFile(h, buf, sizeof buf, &n) && n) out.append(buf, n);
    return out;
  }

  std::string body_ = pattern(100000);
  std::string folder_;
  updserver::server server_;
  updserver::ports ports_;
  HINTERNET session_ = nullptr, connection_ = nullptr, request_ = nullptr;
};

}  // namespace inettest
