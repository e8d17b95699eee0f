// The update server's stand-in spoken to over raw sockets: paths that leave
// its folder refused, each fault as a table, the request log, and the program
// printing its ports and writing the connect table.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <hb_testing.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <csignal>

#include <cstring>
#include <filesystem>

#include "hb_test.h"
#include "updserver.h"

namespace {

// Sends a request and reads the answer until the server closes (or `limit`
// bytes came, or it said nothing more for the test's whole wait).
std::string talk(int port, const std::string& request, size_t limit = SIZE_MAX) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(static_cast<uint16_t>(port));
  // A failed connection gives an empty answer, so the caller's check of the status line fails
  // instead of the helper.
  if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) return ::close(fd), "";
  ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
  std::string out;
  char buf[4096];
  long n;
  // The limit is looked at only between reads, so the result can run past it by up to 4095 bytes.
  // Without it an answer that never ends would keep this loop going.
  while (out.size() < limit && (n = hbtest::read_within(fd, buf, sizeof buf)) > 0)
    out.append(buf, static_cast<size_t>(n));
  ::close(fd);
  return out;
}

std::string http_get(const std::string& target, const std::string& extra = {}) {
  // HTTP/1.0 without keep-alive has the server close after one answer, which is what ends the loop
  // in talk. Each header in `extra` must bring its own \r\n, because the blank line that ends the
  // head follows directly.
  return "GET " + target + " HTTP/1.0\r\nHost: updates.test\r\n" + extra + "\r\n";
}

std::string status_line(const std::string& answer) {
  return answer.substr(0, answer.find("\r\n"));
}
std::string body_of(const std::string& answer) {
  size_t end = answer.find("\r\n\r\n");
  // An answer whose head never ended counts as having no body; otherwise the 4 skips the blank
  // line's \r\n\r\n.
  return end == std::string::npos ? "" : answer.substr(end + 4);
}

class updserver_test : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = hbtest::make_temp_dir("served");
    std::filesystem::create_directories(folder_ + "/update");
    hbtest::write_file(folder_ + "/update/a.bin", "0123456789");
    hbtest::write_file(hbtest::root_dir() + "/secret.txt", "not served");
    // The link's own path lies inside the served folder and only its target lies outside, so a
    // check of the path's text alone would let it through.
    ASSERT_EQ(::symlink((hbtest::root_dir() + "/secret.txt").c_str(),
                        (folder_ + "/update/link.bin").c_str()),
              0);
  }
  // Each test calls this itself, after filling in its faults. The folder and log path given by the
  // caller are overwritten. A failed ASSERT returns only from this method, so the test body would
  // go on with port_ still 0.
  void start(updserver::options o = {}) {
    o.folder = folder_;
    o.log_path = folder_ + "/../requests.log";
    std::string reason;
    ASSERT_TRUE(server_.start(o, reason)) << reason;
    port_ = server_.bound().http;
  }
  std::string folder_;
  updserver::server server_;
  int port_ = 0;
};

struct refusal_case {
  // Becomes the suffix of the test's name, so it may hold only letters, digits and underscores.
  const char* name;
  const char* target;
  const char* status;
};

class refusal_test : public updserver_test, public ::testing::WithParamInterface<refusal_case> {};

TEST_P(refusal_test, paths_outside_the_folder_are_refused) {
  start();
  EXPECT_EQ(status_line(talk(port_, http_get(GetParam().target))),
            std::string("HTTP/1.1 ") + GetParam().status);
}

// "/update/../../secret.txt" goes down one folder and up two, ending one above the root. %2e%2e is
// ".." once decoded, so the encoded row holds only if the check sees the decoded path. The query
// after "?" takes no part in finding the file, and a folder is answered like a missing file.
INSTANTIATE_TEST_SUITE_P(
    paths, refusal_test,
    ::testing::Values(refusal_case{"served", "/update/a.bin?x=1", "200 OK"},
                      refusal_case{"parent", "/update/../../secret.txt", "403 Forbidden"},
                      refusal_case{"encoded", "/update/%2e%2e/%2e%2e/secret.txt", "403 Forbidden"},
                      refusal_case{"backslash", "/update\\..\\..\\secret.txt", "403 Forbidden"},
                      refusal_case{"absolute", "http://x/etc/passwd", "400 Bad Request"},
                      refusal_case{"link", "/update/link.bin", "403 Forbidden"},
                      refusal_case{"missing", "/update/b.bin", "404 Not Found"},
                      refusal_case{"folder", "/update", "404 Not Found"}),
    [](const auto& info) { return std::string(info.param.name); });

struct fault_case {
  const char* name;
  const char* fault;
  const char* extra;  // request headers
  const char* status;
  const char* body;  // the start of the body
};

class fault_test : public updserver_test, public ::testing::WithParamInterface<fault_case> {};

TEST_P(fault_test, each_fault_answers_as_named) {
  updserver::options o;
  updserver::fault f;
  ASSERT_TRUE(updserver::parse_fault(GetParam().fault, f));
  // The key is the path as requested, with its leading slash.
  o.faults["/update/a.bin"] = f;
  start(o);
  // The 64 KiB limit is there for the endless row; the other answers are far shorter and end when
  // the server closes.
  std::string answer = talk(port_, http_get("/update/a.bin", GetParam().extra), 64 * 1024);
  EXPECT_EQ(status_line(answer), GetParam().status);
  // Only the start is compared, as the HTML page and the endless body are longer than the text in
  // the table.
  EXPECT_EQ(body_of(answer).substr(0, std::strlen(GetParam().body)), GetParam().body);
}

// "dTpw" is "u:p" in Base64. "bytes=4-" of the ten-byte file leaves "456789". Every row needs a
// fault, so the range row takes a delay of 1 ms, which leaves the answer's content alone.
INSTANTIATE_TEST_SUITE_P(
    faults, fault_test,
    ::testing::Values(
        fault_case{"html", "html", "", "HTTP/1.1 200 OK", "<!DOCTYPE html>"},
        fault_case{"not_found", "status:404", "", "HTTP/1.1 404 Error", "404"},
        fault_case{"server_error", "status:500", "", "HTTP/1.1 500 Error", "500"},
        fault_case{"auth_missing", "auth:u:p", "", "HTTP/1.1 401 Unauthorized", "401"},
        fault_case{"auth_given", "auth:u:p", "Authorization: Basic dTpw\r\n", "HTTP/1.1 200 OK",
                   "0123456789"},
        fault_case{"range", "delay:1", "Range: bytes=4-\r\n", "HTTP/1.1 206 Partial Content",
                   "456789"},
        fault_case{"no_range", "no-range", "Range: bytes=4-\r\n", "HTTP/1.1 200 OK", "0123456789"},
        fault_case{"endless", "endless", "", "HTTP/1.1 200 OK", "xxxxxxxx"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(updserver_test, a_cut_ends_the_first_answer_only) {
  updserver::options o;
  // With a cut at 4, "0123456789" ends after "0123". Each talk opens a new connection, so the
  // server itself must remember that the cut was used.
  o.faults["/update/a.bin"] = {updserver::fault::cut, 4, {}};
  start(o);
  EXPECT_EQ(body_of(talk(port_, http_get("/update/a.bin"))), "0123");
  EXPECT_EQ(body_of(talk(port_, http_get("/update/a.bin"))), "0123456789");
}

TEST_F(updserver_test, a_paced_body_goes_out_as_far_as_it_is_released) {
  updserver::options o;
  o.faults["/update/a.bin"] = {updserver::fault::paced, 0, {}};
  start(o);
  // The test keeps its own socket because talk reads until the close, and a paced body does not
  // finish before the releases made further down.
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(static_cast<uint16_t>(port_));
  ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  const std::string request = http_get("/update/a.bin");
  ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
  std::string answer;
  // Reads until the head is complete and at least `body_bytes` of the body are in; 0 waits for the
  // head alone. On a close or a timeout it just returns, and the expectation after it reports what
  // is lacking.
  auto read_until = [&](size_t body_bytes) {
    char buf[64];
    while (answer.find("\r\n\r\n") == std::string::npos || body_of(answer).size() < body_bytes) {
      const long n = hbtest::read_within(fd, buf, sizeof buf);
      if (n <= 0) return;
      answer.append(buf, static_cast<size_t>(n));
    }
  };
  // The head comes at once, the body as it is let go.
  read_until(0);
  EXPECT_EQ(status_line(answer), "HTTP/1.1 200 OK");
  server_.release(4);
  read_until(4);
  EXPECT_EQ(body_of(answer), "0123");
  char more;
  // With MSG_DONTWAIT, recv gives -1 when no byte is waiting. A closed connection would give 0, so
  // this also shows that the server still holds it open.
  EXPECT_LT(::recv(fd, &more, 1, MSG_DONTWAIT), 0) << "nothing more was released";
  // 100 is more than the 6 bytes left; the body still ends at its tenth byte.
  server_.release(100);
  read_until(10);
  EXPECT_EQ(body_of(answer), "0123456789");
  ::close(fd);
}

TEST_F(updserver_test, head_and_keep_alive_answer_on_one_connection_and_are_logged) {
  start();
  // Both requests leave in one send, so the server must keep the bytes after the first head for
  // the second request. "Connection: close" on the last one lets talk finish.
  std::string answer = talk(port_,
                            "HEAD /update/a.bin HTTP/1.1\r\nHost: h\r\n\r\n"
                            "GET /update/a.bin HTTP/1.1\r\nHost: h\r\nConnection: close\r\n\r\n");
  EXPECT_EQ(answer.find("0123456789"), answer.rfind("0123456789"));  // HEAD sent no body
  // The first search runs from the front and the second from the back, so different offsets mean
  // more than one status line came.
  EXPECT_NE(
      answer.find(
          "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: 10\r\n"),
      answer.rfind("HTTP/1.1 200 OK"));
  server_.stop();
  // The heads stand in the log byte for byte, blank lines included, with nothing between them.
  EXPECT_EQ(hbtest::read_file(folder_ + "/../requests.log"),
            "HEAD /update/a.bin HTTP/1.1\r\nHost: h\r\n\r\nGET /update/a.bin HTTP/1.1\r\nHost: "
            "h\r\nConnection: "
            "close\r\n\r\n");
}

TEST_F(updserver_test, the_program_prints_its_ports_and_writes_the_connect_table) {
  std::string ports_file = folder_ + "/../ports.txt";
  hbtest::running_program server;
  ASSERT_TRUE(server.start({hbtest::out_dir() + "/updserver", "--folder", folder_, "--ftp-port", "0", "--ports-file",
                            ports_file, "--connect-name", "updates.test"},
                           hbtest::this_environment(), hbtest::running_program::captured::output_only));
  // Its ports come on one read of its output once it listens.
  server.read_until("ftp ");
  const std::string printed = server.output();
  size_t http = printed.find("http 127.0.0.1:"), ftp = printed.find("ftp 127.0.0.1:");
  ASSERT_NE(http, std::string::npos) << printed;
  ASSERT_NE(ftp, std::string::npos) << printed;
  int http_port = std::atoi(printed.c_str() + http + 15),
      ftp_port = std::atoi(printed.c_str() + ftp + 14);
  EXPECT_EQ(hbtest::read_file(ports_file), printed);
  // Each line maps the name with the protocol's usual port, 80 or 21, to the loopback port really
  // bound, HTTP first.
  EXPECT_EQ(hbtest::read_file(std::string(HbWindowsPath()) + "/connect.txt"),
            "updates.test:80 127.0.0.1:" + std::to_string(http_port) +
                "\nupdates.test:21 127.0.0.1:" + std::to_string(ftp_port) + "\n");
  EXPECT_EQ(status_line(talk(http_port, http_get("/update/a.bin"))), "HTTP/1.1 200 OK");
  server.send_signal(SIGTERM);
  // Exit code 0 means the program handles SIGTERM and ends by itself rather than being killed by
  // it.
  EXPECT_EQ(server.wait(), 0) << server.output();
}

}  // namespace
