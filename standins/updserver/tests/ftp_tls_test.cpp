// FTP and HTTPS against the loopback update server, and the connection faults
// mended (TLS to a plain port, plain text to a TLS port).
#include <cstring>
#include <fstream>

#include "internet_fixture.h"

namespace inettest {
namespace {

// Drives the WinINet calls over FTP and HTTPS against a server started for the test, and checks
// the data, replies and error codes the client gets; the plain FTP test also checks the commands
// logged. Each test fills the options and starts the server before it connects, since ports_ is
// needed for the address. The refusal and TLS tests run one body over a table of cases. log_has
// matches whole log entries, which end in a line break.
bool log_has(const std::vector<std::string>& log, const std::string& line) {
  for (const auto& l : log)
    if (l == line + "\r\n") return true;
  return false;
}

TEST_F(internet_test, ftp_logs_in_changes_folder_sizes_resumes_and_reads) {
  updserver::options o;
  // -1 keeps the HTTP listener off and 0 takes a free port, which ports_ then holds.
  o.http_port = -1;
  o.ftp_port = 0;
  o.ftp_credentials = "fred:secret";
  start(o);
  open_session();
  connection_ = InternetConnectA(session_, "127.0.0.1", INTERNET_PORT(ports_.ftp), "fred", "secret",
                                 INTERNET_SERVICE_FTP, INTERNET_FLAG_PASSIVE, 0);
  ASSERT_NE(connection_, nullptr);
  ASSERT_TRUE(FtpSetCurrentDirectoryA(connection_, "/update"));
  request_ = FtpOpenFileA(connection_, "file.bin", GENERIC_READ,
                          FTP_TRANSFER_TYPE_BINARY | INTERNET_FLAG_RELOAD, 0);
  ASSERT_NE(request_, nullptr);
  // Starts at 1, so that the 0 expected below must have been written by the call.
  DWORD high = 1;
  EXPECT_EQ(FtpGetFileSize(request_, &high), body_.size());
  EXPECT_EQ(high, 0u);
  // Set before the first read, so the transfer itself starts at 30000: the log must show REST
  // 30000, and the data is the body's tail.
  ASSERT_EQ(InternetSetFilePointer(request_, 30000, nullptr, FILE_BEGIN, 0), 30000u);
  EXPECT_TRUE(read_all(request_) == body_.substr(30000));
  auto log = server_.requests();
  // Checks that each line is there, not their order; the password is logged as stars.
  for (const char* line : {"USER fred", "PASS ****", "CWD /update", "SIZE file.bin", "TYPE I",
                           "REST 30000", "RETR file.bin"})
    EXPECT_TRUE(log_has(log, line)) << line;
  EXPECT_TRUE(log_has(log, "EPSV") || log_has(log, "PASV"));
}

struct ftp_refusal {
  const char* name;
  const char* password;
  const char* folder;
  const char* reply;
};

class ftp_refusal_test : public internet_test, public ::testing::WithParamInterface<ftp_refusal> {};

TEST_P(ftp_refusal_test, a_refusal_gives_the_servers_reply) {
  updserver::options o;
  o.http_port = -1;
  o.ftp_port = 0;
  o.ftp_credentials = "fred:secret";
  start(o);
  open_session();
  connection_ =
      InternetConnectA(session_, "127.0.0.1", INTERNET_PORT(ports_.ftp), "fred",
                       GetParam().password, INTERNET_SERVICE_FTP, INTERNET_FLAG_PASSIVE, 0);
  // The handle comes even with the wrong password; in both cases the refusal shows at the folder
  // change below.
  ASSERT_NE(connection_, nullptr);
  EXPECT_FALSE(FtpSetCurrentDirectoryA(connection_, GetParam().folder));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INTERNET_EXTENDED_ERROR));
  DWORD code = 0, size = 0;
  // With no buffer the call fails but gives the size needed; the second call fills the text and
  // sets size to its length.
  EXPECT_FALSE(InternetGetLastResponseInfoA(&code, nullptr, &size));
  std::string text(size, '\0');
  ASSERT_TRUE(InternetGetLastResponseInfoA(&code, text.data(), &size));
  text.resize(size);
  EXPECT_EQ(text.substr(0, std::strlen(GetParam().reply)), GetParam().reply);
}

// Each case has one cause: a wrong password with a folder that exists, or the right password with
// one that does not.
INSTANTIATE_TEST_SUITE_P(
    ftp, ftp_refusal_test,
    ::testing::Values(ftp_refusal{"wrong_password", "guess", "/update", "530 Login incorrect"},
                      ftp_refusal{"missing_folder", "secret", "/nothing", "550 No such folder"}),
    [](const auto& info) { return std::string(info.param.name); });

struct tls_case {
  const char* name;
  const char* cert;  // the server's certificate and key
  const char* host;  // asked for
  bool secure;       // INTERNET_FLAG_SECURE
  bool tls_port;     // reaches the server's TLS port
  DWORD error;       // 0: the file arrives
};

class tls_test : public internet_test, public ::testing::WithParamInterface<tls_case> {};

TEST_P(tls_test, certificates_and_names_are_checked) {
  const tls_case& c = GetParam();
  std::string certs = HB_CERT_DIR;
  std::ifstream ca(certs + "/test_ca.pem");
  std::string pem((std::istreambuf_iterator<char>(ca)), std::istreambuf_iterator<char>());
  ASSERT_TRUE(hbtest::write_file(std::string(HbWindowsPath()) + "/ca-bundle.pem", pem));
  updserver::options o;
  o.https_port = 0;
  o.cert = certs + "/" + c.cert + ".pem";
  o.key = certs + "/" + c.cert + ".key";
  start(o);
  // Sends other.test to the same server, so "wrong_name" fails on the certificate's name and not
  // for want of a connection.
  HbInternetConnectTo("other.test:443", ("127.0.0.1:" + std::to_string(ports_.https)).c_str());
  open_session();
  // The port is chosen apart from the secure flag, so a case can speak TLS to port 80 or plain
  // text to port 443.
  connection_ = InternetConnectA(session_, c.host, c.tls_port ? 443 : 80, nullptr, nullptr,
                                 INTERNET_SERVICE_HTTP, 0, 0);
  ASSERT_NE(connection_, nullptr);
  request_ = HttpOpenRequestA(connection_, "GET", "/update/file.bin", nullptr, nullptr, nullptr,
                              INTERNET_FLAG_RELOAD | (c.secure ? INTERNET_FLAG_SECURE : 0), 0);
  ASSERT_NE(request_, nullptr);
  BOOL sent = HttpSendRequestA(request_, nullptr, 0, nullptr, 0);
  if (c.error) {
    EXPECT_FALSE(sent);
    EXPECT_EQ(GetLastError(), c.error);
  } else {
    ASSERT_TRUE(sent) << GetLastError();
    EXPECT_EQ(status(), 200u);
    EXPECT_TRUE(read_all(request_) == body_);
  }
}

INSTANTIATE_TEST_SUITE_P(
    https, tls_test,
    ::testing::Values(tls_case{"trusted", "server", "updates.test", true, true, 0},
                      tls_case{"foreign_issuer", "foreign", "updates.test", true, true,
                               ERROR_INTERNET_INVALID_CA},
                      tls_case{"expired", "expired", "updates.test", true, true,
                               ERROR_INTERNET_SEC_CERT_DATE_INVALID},
                      tls_case{"wrong_name", "server", "other.test", true, true,
                               ERROR_INTERNET_SEC_CERT_CN_INVALID},
                      tls_case{"tls_to_plain_port", "server", "updates.test", true, false,
                               ERROR_INTERNET_SECURITY_CHANNEL_ERROR},
                      tls_case{"plain_to_tls_port", "server", "updates.test", false, true,
                               ERROR_HTTP_INVALID_SERVER_RESPONSE}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace inettest
