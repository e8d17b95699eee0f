// The file downloader and the Internet session against the update server's
// stand-in: plain, resumed, refused, proxied, secured and FTP downloads.
#include <hb_test.h>
#include <hb_testing.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>
#include <set>

#include <commctrl.h>

#include "transfer_fixture.h"
#include "update/core/error_list.h"
#include "update/settings/engine_settings.h"
#include "update/settings/run_state.h"
#include "update/settings/scrambler.h"
#include "update/transfer/internet_session.h"
#include "update/transfer/proxy_auth_dlg.h"
#include "zip_fixture.h"

namespace transfertest {
namespace {

// Repeatable lower-case text in which a block written at the wrong offset shows. The i / 26 term
// shifts each row of 26 letters: offset 0 gives 'a', offset 26 gives 'b', and the text repeats
// only after 676 bytes. A different salt gives a different file.
std::string pattern(size_t size, char salt = 0) {
  std::string s(size, '\0');
  for (size_t i = 0; i < size; ++i) s[i] = static_cast<char>('a' + (i * 7 + i / 26 + salt) % 26);
  return s;
}

// Joins the log into one text, so that a single search can prove that something was never sent in
// any request.
std::string all_requests(const updserver::server& server) {
  std::string text;
  for (const std::string& r : server.requests()) text += r;
  return text;
}

TEST(UpdateSession, ProxyListEntries) {
  const struct {
    const char* list;
    const char* protocol;
    bool found;
    const char* host;
    int port;
  } cases[] = {
      {"ftp=f.test:21;http=p.test:3128", "http", true, "p.test", 3128},
      {"ftp=f.test:21 https=s.test:443", "https", true, "s.test", 443},
      {"ftp=f.test:21;http=p.test:3128", "ftp", true, "f.test", 21},
      {"one.test:8000", "ftp", true, "one.test", 8000},  // no "=": for every protocol
      {"one.test", "http", true, "one.test", 8080},      // the default port stays
      {"ftp=f.test:21", "http", false, "", 8080},
      {"http=", "http", false, "", 8080},
      {"http=p.test:99999", "http", true, "p.test:99999", 8080},
  };
  // Host and port start afresh for each row; a port still at 8080 afterwards shows that the entry
  // left it alone. In the last row 99999 is above 65535, so the whole "p.test:99999" is taken as
  // the host and the port stays.
  for (const auto& c : cases) {
    char host[260] = {};
    int port = 8080;
    EXPECT_EQ(proxy_entry(c.list, c.protocol, host, sizeof host, &port), c.found) << c.list;
    if (!c.found) continue;
    EXPECT_STREQ(host, c.host) << c.list;
    EXPECT_EQ(port, c.port) << c.list;
  }
  // A host longer than the record is no proxy rather than a cut one.
  char host[260] = {};
  // 300 letters cannot fit the 260 bytes of the record together with the final zero.
  int port = 8080;
  EXPECT_FALSE(proxy_entry(std::string(300, 'h').c_str(), "http", host, sizeof host, &port));
}

// The host reports a modem connection that is down and a dial that would fail. With no_net_check
// set, opening must succeed all the same, and no entry of the error list may mention dialing.
TEST(UpdateSession, NoNetCheckDialsNothingAndTheSystemProxyIsDetected) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER,
                            "Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings", 0,
                            nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  DWORD on = 1;
  RegSetValueExA(key, "ProxyEnable", 0, REG_DWORD, reinterpret_cast<BYTE*>(&on), sizeof on);
  const char list[] = "ftp=f.test:21;http=p.test:3128";
  // sizeof counts the final zero of the array, which a REG_SZ value is stored with.
  RegSetValueExA(key, "ProxyServer", 0, REG_SZ, reinterpret_cast<const BYTE*>(list), sizeof list);
  RegCloseKey(key);
  HbInternetSetConnectedState(INTERNET_RAS_INSTALLED, FALSE);
  HbInternetSetAutodialResult(FALSE);
  settings().protocol = protocol_http;
  current_run().no_net_check = true;
  clear_errors();
  EXPECT_TRUE(open_internet());
  for (const error_entry& e : error_entries()) EXPECT_EQ(e.text.find("dial"), std::string::npos);
  // The protocol chosen above picks the entry out of the list: HTTP takes p.test:3128 and passes
  // over the ftp entry before it.
  EXPECT_TRUE(system_proxy_found().found);
  EXPECT_STREQ(system_proxy_found().host, "p.test");
  EXPECT_EQ(system_proxy_found().port, 3128);
}

// With the check on and dialing forbidden, a connection that is down makes the call fail, but the
// session handle is created nevertheless.
TEST(UpdateSession, NoDialFailsTheCheckAndKeepsTheSession) {
  HbInternetSetConnectedState(INTERNET_RAS_INSTALLED, FALSE);
  current_run().no_dial = true;
  current_run().no_net_check = false;
  clear_errors();
  EXPECT_FALSE(open_internet());
  std::string trace;
  for (const error_entry& e : error_entries()) trace += e.text + "\n";
  EXPECT_NE(trace.find("disconnected, dial it"), std::string::npos) << trace;
  EXPECT_NE(trace.find("[-] Internet connection not found, dialing is disabled"),
            std::string::npos);
  EXPECT_NE(internet_session(), nullptr);
  // The connection is still down; the second call succeeds now that the session exists.
  EXPECT_TRUE(open_internet());
}

// The shared fixture under a name of its own, since the test suite is named after the class.
class FileDownloader : public transfer_test {};

// Queues a description and two archives, runs them in one go and checks files, counters, requests
// and reports.
TEST_F(FileDownloader, FetchesTheDescriptionAndTwoArchivesNewestFirst) {
  const std::string description = "[Update]\r\nVersion=1\r\n";
  // The salt makes the start of b differ from a, so swapped files would be noticed.
  const std::string a = pattern(300000), b = pattern(5000, 3);
  hbtest::write_file(served("update.qus"), description);
  hbtest::write_file(served("a.zip"), a);
  hbtest::write_file(served("b.zip"), b);
  updserver::options o;
  start(o);
  file_downloader d;
  char path[MAX_PATH] = {};
  // Size 0 means that the size is not known beforehand. The last argument receives the full local
  // path.
  ASSERT_TRUE(d.add_task("update.qus", nullptr, 0, path));
  EXPECT_EQ(path, local("update.qus"));
  ASSERT_TRUE(d.add_task("a.zip", nullptr, static_cast<uint32_t>(a.size()), nullptr));
  ASSERT_TRUE(d.add_task("b.zip", "/update", static_cast<uint32_t>(b.size()), nullptr));
  // Only known sizes enter the total: 300000 + 5000 = 305000. The description adds nothing here,
  // though its bytes do count in downloaded after the run.
  EXPECT_EQ(d.total_size, a.size() + b.size());
  run(d);
  EXPECT_EQ(hbtest::read_file(local("update.qus")), description);
  EXPECT_EQ(hbtest::read_file(local("a.zip")), a);
  EXPECT_EQ(hbtest::read_file(local("b.zip")), b);
  EXPECT_EQ(d.downloaded, description.size() + a.size() + b.size());
  EXPECT_EQ(d.received_in_run, 0u);
  const std::vector<std::string> log = server_.requests();
  ASSERT_EQ(log.size(), 3u);
  // The last task added is fetched first, so the order is b.zip, a.zip, update.qus. b.zip was
  // queued with an explicit "/update" and the others with null, and both ways lead to the same
  // server folder.
  EXPECT_EQ(log[0].rfind("GET /update/b.zip?tmp={", 0), 0u) << log[0];
  EXPECT_EQ(log[2].rfind("GET /update/update.qus?tmp={", 0), 0u) << log[2];
  for (const char* line :
       {"} HTTP/1.0\r\n", "\r\nCache-Control: no-store\r\n", "\r\nPragma: no-cache\r\n",
        "\r\nUser-Agent: Quellor Update 2.7.5421.0807\r\n", "\r\nHost: updates.test\r\n"})
    EXPECT_NE(log[1].find(line), std::string::npos) << line << " in " << log[1];
  // The closing report must be the last one the window sees, with nothing arriving after "Done".
  ASSERT_FALSE(reports_.empty());
  EXPECT_EQ(reports_.back().status, 5);
  EXPECT_EQ(reports_.back().text, "Done");
  EXPECT_EQ(reports_.back().kind, 2u);
  bool progress = false, connected = false;
  for (const seen_report& r : reports_) {
    // Failures carry a negative severity, so a clean run may not show a single one.
    EXPECT_GE(r.severity, 0) << r.status << " " << r.text;
    if (r.status == 6 && r.text.rfind("Downloaded: ", 0) == 0) progress = true;
    // string_id has a meaning only while its flag is set, so the flag is tested first. Number 151
    // is the text "Connected".
    if ((r.flags & report_string_id) && r.string_id == 151) connected = true;
  }
  EXPECT_TRUE(progress);
  EXPECT_TRUE(connected);  // the session's status callback reports too
}

TEST_F(FileDownloader, ALocalArchiveOfTheRightSizeIsKept) {
  const std::string archive = updtest::zip_bytes({{"data.txt", pattern(2000)}});
  const auto size = static_cast<uint32_t>(archive.size());
  hbtest::write_file(local("a.zip"), archive);
  file_downloader d;
  // False here means that there is nothing to fetch, not that something failed: the archive has
  // the expected size and can be read.
  EXPECT_FALSE(d.add_task("a.zip", nullptr, size, nullptr));
  EXPECT_TRUE(traced("Local Vesrion of file " + local("a.zip") + " is up to date"));
  EXPECT_TRUE(d.tasks.empty());
  // Of the size and unreadable: fetched anew from its start.
  std::string broken = archive;
  // Flipping bits keeps the length the same, so the size alone cannot reveal the damage; only
  // reading the archive can.
  broken[broken.find("data.txt") + 8] ^= 0x5A;  // the entry's first byte
  hbtest::write_file(local("a.zip"), broken);
  EXPECT_TRUE(d.add_task("a.zip", nullptr, size, nullptr));
  // The damaged file is already gone when the task is queued. Left in place, it could be taken for
  // a part to resume.
  EXPECT_EQ(GetFileAttributesA(local("a.zip").c_str()), INVALID_FILE_ATTRIBUTES);
  // The task just queued is removed so that front() below is the next one added.
  d.tasks.clear();
  // Names that would leave the folder or be cut are not queued.
  EXPECT_FALSE(d.add_task("..", nullptr, 100, nullptr));
  EXPECT_FALSE(d.add_task(std::string(300, 'n').c_str(), nullptr, 100, nullptr));
  // Only the last part of the name is used for the local path, so "../../x/b.zip" ends up as b.zip
  // inside the download folder.
  ASSERT_TRUE(d.add_task("../../x/b.zip", nullptr, 100, nullptr));
  EXPECT_STREQ(d.tasks.front().local_path, local("b.zip").c_str());
}

// Over HTTP (80) and FTP (21): the server tried and its setting are named,
// also when the page ends the run as soon as it hears of the failure, as
// an unseen run does.
class ServerNotReached : public transfer_test, public ::testing::WithParamInterface<int> {};

// Sends the downloader to a port that refuses it and looks for one exact critical message with
// server, port, section and settings file.
TEST_P(ServerNotReached, IsNamedWithWhereItIsSet) {
  const bool ftp = GetParam() == protocol_ftp;
  // A port bound and not listening refuses every connection.
  const int refusing = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_GE(refusing, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  // The port in the address is zero, so the system picks a free one, and getsockname reads back
  // which. The socket has to stay open during the run, or another program could get the port.
  ASSERT_EQ(::bind(refusing, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(::getsockname(refusing, reinterpret_cast<sockaddr*>(&address), &length), 0);
  // Only the real connection is redirected. The code under test still believes it calls
  // updates.test at 80 or 21, and those are the numbers the message must name.
  HbInternetConnectTo(ftp ? "updates.test:21" : "updates.test:80",
                      ("127.0.0.1:" + std::to_string(ntohs(address.sin_port))).c_str());
  settings().protocol = GetParam();
  // The setting is 21 in both rounds, yet the HTTP round expects port 80 in the message.
  settings().port = 21;
  ASSERT_TRUE(open_internet());
  file_downloader d;
  ASSERT_TRUE(d.add_task("a.zip", nullptr, 100, nullptr));
  // The stop is set inside the handling of the first report of severity -2, which is the earliest
  // moment a page could end the run. The message must reach the error list in spite of it.
  on_report_ = [&d](const seen_report& r) {
    if (r.severity == -2) SetEvent(d.stop_event);
  };
  run(d);
  ::close(refusing);
  // The same refusal has a status for each protocol: -15 over FTP and -3 over HTTP.
  EXPECT_TRUE(reported(ftp ? -15 : -3, -2));
  const std::string named = std::string("!Cannot connect to the update server updates.test, port ") +
                            (ftp ? "21" : "80") +
                            ": the server is set by Server in section [Download] of " +
                            local("update.ini");
  bool found = false;
  for (const error_entry& e : error_entries()) found = found || (e.critical && e.text == named);
  EXPECT_TRUE(found) << named;
}

INSTANTIATE_TEST_SUITE_P(Protocols, ServerNotReached, ::testing::Values(protocol_http, protocol_ftp));

// The task is accepted and queued as usual, but in mode 2 the mere need to download is recorded as
// critical, before any transfer starts.
TEST_F(FileDownloader, InInstallModeAQueuedFileIsACriticalError) {
  current_run().mode = 2;
  file_downloader d;
  ASSERT_TRUE(d.add_task("a.zip", nullptr, 100, nullptr));
  ASSERT_TRUE(has_critical_error());
  EXPECT_EQ(error_entries().back().text,
            "!File " + local("a.zip") + " was not downloaded, it is fatal in /install mode");
}

// What a page does with a report: text, error list and progress control.
LRESULT CALLBACK record_progress(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  // The two messages carry their value in different places: PBM_SETPOS has the position in wparam,
  // PBM_SETRANGE the packed limits in lparam. The messages of window creation arrive before the
  // user data is set and go to the default handling.
  if (message == PBM_SETRANGE || message == PBM_SETPOS) {
    auto* seen = reinterpret_cast<std::vector<std::pair<UINT, LPARAM>>*>(
        GetWindowLongPtrA(window, GWLP_USERDATA));
    seen->emplace_back(message, message == PBM_SETPOS ? LPARAM(wparam) : lparam);
    return 0;
  }
  return DefWindowProcA(window, message, wparam, lparam);
}

TEST_F(FileDownloader, ShowReportFillsTheTextTheErrorListAndTheProgress) {
  WNDCLASSA wc = {};
  wc.lpfnWndProc = record_progress;
  wc.lpszClassName = "progress_recorder";
  RegisterClassA(&wc);
  HWND progress = CreateWindowExA(0, wc.lpszClassName, "", WS_OVERLAPPED, 0, 0, 10, 10, nullptr,
                                  nullptr, nullptr, nullptr);
  std::vector<std::pair<UINT, LPARAM>> seen;
  // This must come before the first progress message, because the window procedure uses the
  // pointer without a check. The vector also has to live as long as messages can come.
  SetWindowLongPtrA(progress, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&seen));
  HWND text = CreateWindowExA(0, "STATIC", "", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr,
                              nullptr, nullptr);
  http_report r;
  // The flags say which fields of the report are filled in. Without a flag for it, a field is not
  // to be shown.
  r.flags = report_set | report_string_id | report_range | report_position;
  r.string_id = 151;
  r.range_low = 0;
  r.range_high = 640;
  r.position = 12;
  EXPECT_TRUE(show_report(&r, text, progress));
  char shown[64] = {};
  GetWindowTextA(text, shown, sizeof shown);
  EXPECT_STREQ(shown, "Connected");
  ASSERT_EQ(seen.size(), 2u);
  // MAKELPARAM puts the low limit in the lower 16 bits and the high one above them: 0 and 640 give
  // 640 * 65536 = 41943040. The range has to come before the position.
  EXPECT_EQ(seen[0], std::make_pair(UINT(PBM_SETRANGE), LPARAM(MAKELPARAM(0, 640))));
  EXPECT_EQ(seen[1], std::make_pair(UINT(PBM_SETPOS), LPARAM(12)));
  EXPECT_FALSE(has_critical_error());
  // A fresh report, so that no flags or values of the first one linger. It has neither range nor
  // position, and the progress window may be null.
  r = http_report{};
  r.flags = report_set | report_text;
  r.text = "Cannot create file.";
  r.severity = -2;
  show_report(&r, text, nullptr);
  EXPECT_TRUE(has_critical_error());
  // Severity -2 puts the report's text on the error list as critical, marked by the leading "!".
  EXPECT_EQ(error_entries().back().text, "!Cannot create file.");
  DestroyWindow(text);
  DestroyWindow(progress);
}

TEST_F(FileDownloader, AnHtmlPageIsRefusedAndNotWritten) {
  hbtest::write_file(served("a.zip"), pattern(1000));
  updserver::options o;
  o.faults["/update/a.zip"] = {updserver::fault::html, 0, ""};
  start(o);
  file_downloader d;
  ASSERT_TRUE(d.add_task("a.zip", nullptr, 1000, nullptr));
  run(d);
  EXPECT_TRUE(reported(-7, -2));
  EXPECT_TRUE(traced("[DOWNLOAD_ERR] <HTML> tag found"));
  EXPECT_EQ(hbtest::read_file(local("a.zip")), "");
}

// RetryCount 1 and 2 with a transfer cut after half the file.
class CutTransfer : public transfer_test, public ::testing::WithParamInterface<int> {};

// The transfer breaks at byte 25000 of 50000. One allowed attempt leaves the half file and a
// critical error; two attempts must complete it with a second, ranged request.
TEST_P(CutTransfer, ResumesAfterThePauseOrFailsWithOneAttempt) {
  // With the virtual clock the pause between attempts does not cost the test real time.
  HbClockSetVirtual(TRUE);
  const std::string body = pattern(50000);
  hbtest::write_file(served("a.zip"), body);
  updserver::options o;
  o.faults["/update/a.zip"] = {updserver::fault::cut, 25000, ""};
  settings().retry_count = GetParam();
  start(o);
  file_downloader d;
  ASSERT_TRUE(d.add_task("a.zip", nullptr, 50000, nullptr));
  run(d);
  // Reports the window is slow to answer are dropped: most of them come.
  EXPECT_GT(count_status(7), 250);
  EXPECT_LE(count_status(7), 300);
  // Many reports repeat the same text within one second, so the set keeps each text once.
  std::set<std::string> pauses;
  for (const seen_report& r : reports_)
    if (r.status == 7) pauses.insert(r.text);
  EXPECT_TRUE(pauses.count("Pausing for 29 sec"));
  const std::string got = hbtest::read_file(local("a.zip"));
  if (settings().retry_count == 1) {
    // Comparing inside EXPECT_TRUE prints only the length on failure, where EXPECT_EQ would print
    // the long contents.
    EXPECT_TRUE(got == body.substr(0, 25000)) << got.size();
    EXPECT_EQ(server_.requests().size(), 1u);
    // A file that did not come fails the run; its part stays for the next.
    ASSERT_TRUE(has_critical_error());
    EXPECT_EQ(error_entries().back().text, "!File " + local("a.zip") + " was not downloaded");
    return;
  }
  EXPECT_FALSE(has_critical_error());
  EXPECT_TRUE(got == body) << got.size();
  // The retry asks for the rest at once, never for the whole file again.
  const std::vector<std::string> log = server_.requests();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].find("Range:"), std::string::npos) << log[0];
  // Bytes 0 to 24999 are on disk, so the first one missing is at offset 25000.
  EXPECT_NE(log[1].find("\r\nRange: bytes=25000-\r\n"), std::string::npos) << log[1];
}

INSTANTIATE_TEST_SUITE_P(RetryCounts, CutTransfer, ::testing::Values(1, 2));

// A part left by an earlier run: its rest is asked for in one request; a
// server that answers with the whole file (false) has it written anew.
class PartAtHand : public transfer_test, public ::testing::WithParamInterface<bool> {};

// Starts with the first 10000 of 30000 bytes on disk and checks that one request is enough,
// whether or not the server honours the range.
TEST_P(PartAtHand, IsResumedByTheFirstRequest) {
  const std::string body = pattern(30000);
  hbtest::write_file(served("a.zip"), body);
  hbtest::write_file(local("a.zip"), body.substr(0, 10000));
  updserver::options o;
  // With this fault the server ignores the range and sends the file from its start. Appending that
  // to the part would give 40000 bytes.
  if (!GetParam()) o.faults["/update/a.zip"] = {updserver::fault::no_range, 0, ""};
  start(o);
  file_downloader d;
  ASSERT_TRUE(d.add_task("a.zip", nullptr, 30000, nullptr));
  run(d);
  const std::string got = hbtest::read_file(local("a.zip"));
  EXPECT_TRUE(got == body) << got.size();
  // The counter ends at the file's size both ways. With a range only 20000 bytes travel and the
  // 10000 at hand are counted in; with the whole file they must not be counted twice.
  EXPECT_EQ(d.downloaded, 30000u);
  const std::vector<std::string> log = server_.requests();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_NE(log[0].find("\r\nRange: bytes=10000-\r\n"), std::string::npos) << log[0];
}

INSTANTIATE_TEST_SUITE_P(RangedOrWhole, PartAtHand, ::testing::Bool());

// A description that did not come leaves no file behind.
TEST_F(FileDownloader, AFailedDescriptionLeavesNoFile) {
  updserver::options o;
  o.faults["/update/update2.qus"] = {updserver::fault::status, 404, ""};
  start(o);
  file_downloader d;
  ASSERT_TRUE(d.add_task("update2.qus", nullptr, 0, nullptr));
  run(d);
  EXPECT_TRUE(has_critical_error());
  // This differs from an archive, whose part stays on disk for the next run to resume.
  EXPECT_EQ(GetFileAttributesA(local("update2.qus").c_str()), INVALID_FILE_ATTRIBUTES);
}

// The size is unknown when the file is queued, so the limit can only be enforced while the
// download goes on.
TEST_F(FileDownloader, ADescriptionOver16MiBIsRefusedAndDeleted) {
  // One byte past the limit, the smallest file that must be refused.
  hbtest::write_file(served("update.qus"),
                     std::string(file_downloader::kUnknownSizeLimit + 1, 'x'));
  // An earlier copy is put in place to show that it is deleted too, and cannot be mistaken for the
  // description just asked for.
  hbtest::write_file(local("update.qus"), "old");
  start(updserver::options{});
  file_downloader d;
  ASSERT_TRUE(d.add_task("update.qus", nullptr, 0, nullptr));
  run(d);
  EXPECT_TRUE(reported(-5, -2));
  bool overflow_text = false;
  for (const seen_report& r : reports_)
    if (r.status == -5 && r.text.rfind("Buffer overflow.", 0) == 0) overflow_text = true;
  EXPECT_TRUE(overflow_text);
  EXPECT_EQ(GetFileAttributesA(local("update.qus").c_str()), INVALID_FILE_ATTRIBUTES);
}

// The window answers 1034 with the prompt, which a person fills in.
struct prompt_script {
  const char* user;
  const char* password;
  // The control id of the button to press, IDOK or IDCANCEL.
  int button;
};

BOOL CALLBACK fill_prompt(void* context, HWND dialog, int step) {
  const auto* script = static_cast<const prompt_script*>(context);
  // The prompt is filled in and answered once, at the first step; later steps do nothing.
  if (step != 0) return FALSE;
  SetDlgItemTextA(dialog, proxy_auth_dlg::IDC_USER, script->user);
  SetDlgItemTextA(dialog, proxy_auth_dlg::IDC_PASSWORD, script->password);
  // The click comes after both texts are set, because it is what ends the prompt. SendMessage
  // returns only when the click has been handled.
  SendMessageA(GetDlgItem(dialog, script->button), BM_CLICK, 0, 0);
  return FALSE;
}

class ProxyPrompt : public transfer_test, public ::testing::WithParamInterface<int> {};

// The proxy demands credentials and the simulated person either confirms or cancels. Confirming
// must finish the download and store the login; cancelling must fail the file.
TEST_P(ProxyPrompt, A407IsAnsweredFromThePrompt) {
  const int button = GetParam();
  {
    const std::string body = pattern(4000);
    hbtest::write_file(served("a.zip"), body);
    updserver::options o;
    o.http_port = -1;  // the proxy alone reaches the files
    // Port 0 asks for any free port, while -1 above switches a listener off. The number really
    // used is in ports_ only after start(), so the proxy settings follow it.
    o.proxy_port = 0;
    o.proxy_credentials = "puser:Secret-9";
    start(o);
    settings().use_proxy = true;
    settings().proxy_server = "127.0.0.1";
    settings().proxy_port = ports_.proxy;
    apply_proxy_settings();
    prompt_script script{"puser", "Secret-9", button};
    HbSetDialogHandler(fill_prompt, &script);
    // The window's answer to the downloader is the result of the modal prompt, which tells it
    // whether to try again.
    on_credentials_ = [] { return LRESULT(proxy_auth_dlg().run_modal(nullptr)); };
    file_downloader d;
    ASSERT_TRUE(d.add_task("a.zip", nullptr, 4000, nullptr));
    run(d);
    // The handler holds a pointer to the local script, so it is removed before that goes out of
    // scope.
    HbSetDialogHandler(nullptr, nullptr);
    // One prompt has to do: a second would mean that the confirmed login was not used, or that the
    // cancel was not accepted.
    ASSERT_EQ(credential_asks_.size(), 1u);
    EXPECT_EQ(credential_asks_[0], WPARAM(407));
    std::string trace;
    for (const error_entry& e : error_entries()) trace += e.text + "\n";
    // The password may appear in clear neither in the trace nor in the settings file, whichever
    // button was pressed.
    EXPECT_EQ(trace.find("Secret-9"), std::string::npos) << trace;
    const std::string ini = hbtest::read_file(settings().settings_path);
    EXPECT_EQ(ini.find("Secret-9"), std::string::npos) << ini;
    if (button == IDOK) {
      EXPECT_EQ(hbtest::read_file(local("a.zip")), body);
      EXPECT_NE(trace.find("set auth info puser/********"), std::string::npos) << trace;
      char stored[256] = {};
      GetPrivateProfileStringA("Proxy", "ProxyPasswd", "", stored, sizeof stored,
                               settings().settings_path.c_str());
      // What is stored is the scrambled form; it has to turn back into the password typed.
      EXPECT_EQ(unscramble_text(stored), "Secret-9");
      EXPECT_EQ(
          GetPrivateProfileIntA("Proxy", "ProxyAuthorization", 0, settings().settings_path.c_str()),
          1u);
      EXPECT_TRUE(settings().proxy_authorization);
    } else {
      EXPECT_NE(trace.find("[SEND_REQ] user doesn't enter new password"), std::string::npos);
      EXPECT_TRUE(reported(-3, -2));
      EXPECT_EQ(hbtest::read_file(local("a.zip")), "");
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Buttons, ProxyPrompt, ::testing::Values(IDOK, IDCANCEL));

TEST_F(FileDownloader, AServerAskingForCredentialsNeverReceivesTheProxys) {
  hbtest::write_file(served("a.zip"), pattern(100));
  updserver::options o;
  // The server asks for the very login that is set for the proxy, so sending it would succeed.
  // That makes a leak visible as a request as well as by its header.
  o.faults["/update/a.zip"] = {updserver::fault::auth, 0, "puser:Secret-9"};
  start(o);
  settings().proxy_authorization = true;
  settings().proxy_user = "puser";
  settings().proxy_password = "Secret-9";
  file_downloader d;
  ASSERT_TRUE(d.add_task("a.zip", nullptr, 100, nullptr));
  run(d);
  const std::string log = all_requests(server_);
  // The search also hits "Proxy-Authorization:", so neither form of the header may have reached
  // the server.
  EXPECT_EQ(log.find("Authorization:"), std::string::npos) << log;
  EXPECT_EQ(server_.requests().size(), 1u);
  EXPECT_TRUE(credential_asks_.empty());
  // The user gets question 173 in place of the proxy's prompt, and the file fails without a second
  // request.
  ASSERT_EQ(questions_.size(), 1u);
  EXPECT_EQ(questions_[0], 173u);
  EXPECT_TRUE(reported(-3, -2));
}

// The server's certificate from the trusted test authority, or a foreign one.
class Https : public transfer_test, public ::testing::WithParamInterface<const char*> {};

// One certificate is accepted and the download completes; with the other the connection must end
// before anything is asked for.
TEST_P(Https, ChecksTheServersCertificate) {
  const std::string certs = HB_CERT_DIR;
  std::ifstream ca(certs + "/test_ca.pem");
  const std::string pem((std::istreambuf_iterator<char>(ca)), std::istreambuf_iterator<char>());
  // The authority is written to the bundle in the Windows folder before the server starts and the
  // client connects, so that it is there when the certificate is checked.
  ASSERT_TRUE(hbtest::write_file(std::string(HbWindowsPath()) + "/ca-bundle.pem", pem));
  const char* cert = GetParam();
  {
    const std::string body = pattern(3000);
    hbtest::write_file(served("a.zip"), body);
    updserver::options o;
    o.http_port = -1;
    o.https_port = 0;
    o.cert = certs + "/" + cert + ".pem";
    o.key = certs + "/" + cert + ".key";
    start(o, protocol_https);
    file_downloader d;
    ASSERT_TRUE(d.add_task("a.zip", nullptr, 3000, nullptr));
    run(d);
    if (std::string(cert) == "server") {
      EXPECT_EQ(hbtest::read_file(local("a.zip")), body);
    } else {
      // Either status will do, as the failure may be reported at one of two stages.
      EXPECT_TRUE(reported(-1, -2) || reported(-3, -2));
      EXPECT_EQ(hbtest::read_file(local("a.zip")), "");
      // No request at all was logged: the client gave up before sending its path and headers to a
      // server it could not verify.
      EXPECT_TRUE(server_.requests().empty());
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Certificates, Https, ::testing::Values("server", "foreign"));

// Resumes over FTP after logging in, with 12000 of 40000 bytes already on disk.
TEST_F(FileDownloader, FtpWithCredentialsResumesWithRest) {
  const std::string body = pattern(40000);
  hbtest::write_file(served("a.zip"), body);
  hbtest::write_file(local("a.zip"), body.substr(0, 12000));
  updserver::options o;
  o.http_port = -1;
  o.ftp_port = 0;
  o.ftp_credentials = "fuser:fpass";
  settings().user_name = "fuser";
  settings().password = "fpass";
  start(o, protocol_ftp);
  file_downloader d;
  ASSERT_TRUE(d.add_task("a.zip", nullptr, 40000, nullptr));
  run(d);
  EXPECT_EQ(hbtest::read_file(local("a.zip")), body);
  const std::string log = all_requests(server_);
  EXPECT_NE(log.find("USER fuser"), std::string::npos) << log;
  // REST is FTP's counterpart of the Range header: bytes 0 to 11999 are kept and the transfer
  // restarts at offset 12000.
  EXPECT_NE(log.find("REST 12000"), std::string::npos) << log;
  EXPECT_EQ(log.find("fpass"), std::string::npos) << "the server's log holds no password";
}

TEST_F(FileDownloader, StopThreadEndsABlockedRead) {
  hbtest::write_file(served("a.zip"), pattern(100));
  updserver::options o;
  o.faults["/update/a.zip"] = {updserver::fault::stall, 0, ""};
  start(o);
  file_downloader d;
  ASSERT_TRUE(d.add_task("a.zip", nullptr, 100, nullptr));
  // The worker reports to this window, so it is set before the thread starts.
  d.window_to_notify = window_;
  ASSERT_TRUE(d.start_thread());
  // Past the answer (report 4) the one call left to wait is the read of the
  // body, which waits until the stop: it cannot be over before it is seen.
  // A worker that ends first fails the test instead of leaving it waiting.
  bool ended = false;
  ASSERT_TRUE(hbtest::pump_until(
      [&] {
        // A wait of 0 only polls the thread. The count of waiting calls is looked at only after
        // report 4, since earlier steps of the request can wait too.
        ended = WaitForSingleObject(d.thread, 0) != WAIT_TIMEOUT;
        return ended || (count_status(4) && HbInternetWaitingCalls());
      },
      hbtest::kWaitMs, "the worker waiting in the read of the body", 1));
  ASSERT_FALSE(ended) << "the worker ended unstopped";
  // The worker sends its last reports while this thread waits in the stop:
  // they go unanswered and are dropped after their time-out.
  d.stop_thread();
  EXPECT_EQ(d.thread, nullptr);
  // The worker has to leave by itself once its read is broken off; this text in the trace would
  // mean that it was ended by force.
  EXPECT_FALSE(traced("Terminate http thread"));
  bool read_ended = false;
  for (const error_entry& e : error_entries())
    read_ended = read_ended || e.text.rfind("[DOWNLOAD_ERR] error_read_file", 0) == 0;
  // The read's own error in the list proves that it was interrupted, rather than finished in some
  // other way.
  EXPECT_TRUE(read_ended) << "the stop ended the read";
}

}  // namespace
}  // namespace transfertest
