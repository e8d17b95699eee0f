// Unseen runs of the engine through the wizard as the launcher drives them,
// against the update server: download, install and both together end by
// themselves on their last page, a critical error on the error page with a
// failed result; links planted in the download folder, a component listed
// twice, a server that refuses the connection, one that trickles, a
// cancelled run; and the engine that delivers its own replacement, then
// resumes in mode 8.
#include <gtest/gtest.h>
#include <hb_input.h>
#include <hb_test.h>
#include <hb_testing.h>
#include <windows.h>
#include <wininet.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/trace_log.h"
#include "engine_fixture.h"
#include "interfaces/update_interface.h"
#include "updserver.h"
#include "zip_fixture.h"

namespace {

using namespace enginetest;
namespace fs = std::filesystem;

constexpr char kPathsKey[] = "Software\\Quellor\\Harbelt Firewall\\Paths";
constexpr char kFinished[] = "[WIZARD_FINISH] CWizard::OnFinish called";
constexpr char kFinalPage[] = "Instalation successfully complete";
constexpr char kErrorPage[] = "Critical error(s) happened during installation";
constexpr char kInstallData[] =
    "AddToCopyList \"data.txt\", InstallDir, \"first.zip\"\r\nCheckCurrentFiles\r\nCopyFiles\r\n";
constexpr char kReplaceEngine[] =
    "AddToCopyList \"qupdate.dll\", InstallDir, "
    "\"engine.zip\"\r\nCheckCurrentFiles\r\nCopyFiles\r\n";

// Entries newer than the installed files, so that no question about keeping
// a newer installed file comes up.
updtest::zip_entry entry(const std::string& name, const std::string& bytes) {
  updtest::zip_entry e{name, bytes};
  e.year = 2035;
  return e;
}

std::string program_ini() {
  char path[MAX_PATH] = "";
  GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string program = path;
  // Only the program's own extension goes, not a dot in a folder's name.
  const size_t dot = program.rfind('.'), slash = program.rfind('/');
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) program.resize(dot);
  return program + ".ini";
}

std::string ini_text(const std::string& file, const char* section, const char* key) {
  char value[64] = {};
  GetPrivateProfileStringA(section, key, "<none>", value, sizeof value, file.c_str());
  return value;
}

// What the run traced from a line on (the whole file for "").
std::vector<std::string> lines_after(const std::string& first) {
  std::vector<std::string> lines = log_lines("qupdate.log");
  if (first.empty()) return lines;
  for (size_t i = 0; i < lines.size(); ++i)
    if (lines[i] == first)
      return std::vector<std::string>(lines.begin() + static_cast<long>(i), lines.end());
  return {};
}

std::string log_text() {
  char path[MAX_PATH];
  make_log_file_path("qupdate.log", path, sizeof path);
  return hbtest::read_file(path);
}

bool traced_with(const std::vector<std::string>& lines, const std::string& start) {
  for (const auto& l : lines)
    if (l.rfind(start, 0) == 0) return true;
  return false;
}

// An installed application "first.dll" of build 612 that the server offers
// in build 700 with "first.zip", whose install script replaces "data.txt".
class EngineUpdate : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = hbtest::make_temp_dir("engine");
    ini_ = folder_ + "/update.ini";
    download_ = folder_ + "/dl/";
    set_text(kPathsKey, "update.ini", ini_);
    char log[MAX_PATH];
    for (const char* name : {"qupdate.log", "qupdate.0"}) {
      make_log_file_path(name, log, sizeof log);
      DeleteFileA(log);
    }
    WritePrivateProfileStringA("Download", "DownloadDir", download_.c_str(), ini_.c_str());
    WritePrivateProfileStringA("Download", "Server", "updates.test", ini_.c_str());
    fs::remove(program_ini());

    apps_ = hbtest::make_temp_dir("apps") + "/";
    ASSERT_TRUE(hbtest::write_file(apps_ + "first.dll",
                                   updtest::file_bytes(updtest::versioned_module("612"))));
    ASSERT_TRUE(hbtest::write_file(apps_ + "data.txt", "old data"));
    set_text(kPathsKey, "first.dll", apps_);

    served_ = hbtest::make_temp_dir("served") + "/update/";
    fs::create_directories(served_);
    ASSERT_TRUE(updtest::write_zip(served_ + "first.zip", {entry("install.qis", kInstallData),
                                                           entry("data.txt", "new data")}));
    updserver::options o;
    o.folder = fs::path(served_).parent_path().parent_path().string();
    std::string reason;
    ASSERT_TRUE(server_.start(o, reason)) << reason;
    HbInternetConnectTo("updates.test:80",
                        ("127.0.0.1:" + std::to_string(server_.bound().http)).c_str());
    HbInternetSetConnectedState(INTERNET_CONNECTION_LAN, TRUE);
  }
  void TearDown() override {
    set_text(kPathsKey, "first.dll", "");
    HbInternetConnectTo(nullptr, nullptr);
  }

  // The description: "first.zip" for "first.dll", and what is added.
  void publish(const std::string& components = "", const std::string& apps = "") {
    const std::string description =
        "[Components]\r\nID=1\r\nFileName=first.zip\r\nDescr=First\r\nSize=" +
        std::to_string(fs::file_size(served_ + "first.zip")) + "\r\n\r\n" + components +
        "[Apps]\r\nID=1\r\nTitle=\"First\"\r\nScript=1\r\nBuild=700\r\nExec=first.dll\r\nComps="
        "1\r\n" +
        apps;
    ASSERT_TRUE(hbtest::write_file(served_ + "update2.qus", description));
  }

  std::string folder_, ini_, download_, apps_, served_;
  updserver::server server_;
};

TEST_F(EngineUpdate, UnseenRunsEndByThemselvesOnTheirLastPage) {
  struct row {
    const char* name;
    int mode;
    bool at_hand;    // the description and the archive already in the download folder
    bool archive;    // the archive among them
    bool fetched;    // the server was asked
    bool installed;  // "data.txt" replaced and "Versions" written
    const char* last_page;
  };
  const row rows[] = {
      {"update", update_mode_interactive, false, false, true, true, kFinalPage},
      {"download only", update_mode_download, false, false, true, false, kFinalPage},
      {"install only", update_mode_install, true, true, false, true, kFinalPage},
      {"install only without the archive", update_mode_install, true, false, false, false,
       kErrorPage},
  };
  publish();
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    fs::remove_all(download_);
    fs::create_directories(download_);
    if (r.at_hand) {
      fs::copy_file(served_ + "update2.qus", download_ + "update2.qus");
      if (r.archive) fs::copy_file(served_ + "first.zip", download_ + "first.zip");
    }
    ASSERT_TRUE(hbtest::write_file(apps_ + "data.txt", "old data"));
    fs::remove(program_ini());
    const size_t asked = server_.requests().size();

    const engine_run run = run_unattended(r.mode, "/invisible");
    EXPECT_EQ(run.result, r.last_page == kErrorPage ? update_failed : update_done);
    EXPECT_FALSE(run.seen);
    EXPECT_EQ(server_.requests().size() > asked, r.fetched);
    if (r.fetched) {
      EXPECT_EQ(hbtest::read_file(download_ + "first.zip"),
                hbtest::read_file(served_ + "first.zip"));
    }
    EXPECT_EQ(hbtest::read_file(apps_ + "data.txt"), r.installed ? "new data" : "old data");
    EXPECT_EQ(ini_text(program_ini(), "Versions", "first.dll"), r.installed ? "700" : "<none>");
    const std::vector<std::string> lines = log_lines("qupdate.log");
    EXPECT_TRUE(has_line(lines, r.last_page)) << log_text();
    EXPECT_TRUE(has_line(lines, kFinished));
    EXPECT_EQ(traced_with(lines, "[update_script] invoke install.qis/"), r.installed);
  }
}

// An archive of the announced size that cannot be read is no update: the
// run ends on the error page with nothing installed and no build recorded,
// and the archive goes, so that the next run fetches it again.
TEST_F(EngineUpdate, AnArchiveThatCannotBeReadEndsOnTheErrorPageAndIsFetchedAgain) {
  const std::string good = hbtest::read_file(served_ + "first.zip");
  std::string broken = good;
  broken[broken.find("data.txt") + 8] ^= 0x5A;  // the entry's first byte
  ASSERT_TRUE(hbtest::write_file(served_ + "first.zip", broken));
  publish();
  fs::create_directories(download_);
  for (const int mode : {update_mode_download, update_mode_interactive}) {
    SCOPED_TRACE(mode);
    const engine_run run = run_unattended(mode, "/invisible");
    EXPECT_EQ(run.result, update_failed);
    const std::vector<std::string> lines = log_lines("qupdate.log");
    EXPECT_TRUE(has_line(lines, kErrorPage)) << log_text();
    EXPECT_FALSE(has_line(lines, kFinalPage));
    EXPECT_EQ(hbtest::read_file(apps_ + "data.txt"), "old data");
    EXPECT_EQ(ini_text(program_ini(), "Versions", "first.dll"), "<none>");
    EXPECT_FALSE(fs::exists(download_ + "first.zip"));
  }

  ASSERT_TRUE(hbtest::write_file(served_ + "first.zip", good));
  const size_t asked = server_.requests().size();
  const engine_run run = run_unattended(update_mode_interactive, "/invisible");
  EXPECT_EQ(run.result, update_done);
  EXPECT_GT(server_.requests().size(), asked);
  EXPECT_TRUE(has_line(lines_after("update mode :0"), kFinalPage)) << log_text();
  EXPECT_EQ(hbtest::read_file(apps_ + "data.txt"), "new data");
  EXPECT_EQ(ini_text(program_ini(), "Versions", "first.dll"), "700");
}

// A link planted in the download folder, for the archive or for the folder
// itself, is never written through: the run downloads into a file and a
// folder of its own, installs, and the foreign file and folder stay as
// they were.
TEST_F(EngineUpdate, LinksInTheDownloadFolderAreNotWrittenThrough) {
  publish();
  const std::string foreign = hbtest::make_temp_dir("foreign") + "/";
  ASSERT_TRUE(hbtest::write_file(foreign + "secret", "keep"));
  const struct {
    const char* name;
    bool folder_link;
  } rows[] = {{"the archive a link", false}, {"the folder a link", true}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    fs::remove_all(download_);
    if (r.folder_link) {
      fs::create_directory_symlink(foreign, fs::path(download_).parent_path());
    } else {
      fs::create_directories(download_);
      fs::create_symlink(foreign + "secret", download_ + "first.zip");
    }
    ASSERT_TRUE(hbtest::write_file(apps_ + "data.txt", "old data"));
    const engine_run run = run_unattended(update_mode_interactive, "/invisible");
    EXPECT_EQ(run.result, update_done) << log_text();
    EXPECT_EQ(hbtest::read_file(foreign + "secret"), "keep");
    std::vector<std::string> in_foreign;
    for (const auto& e : fs::directory_iterator(foreign))
      in_foreign.push_back(e.path().filename().string());
    EXPECT_EQ(in_foreign, std::vector<std::string>{"secret"});
    EXPECT_FALSE(fs::is_symlink(fs::path(download_).parent_path()));
    EXPECT_FALSE(fs::is_symlink(download_ + "first.zip"));
    EXPECT_EQ(hbtest::read_file(download_ + "first.zip"), hbtest::read_file(served_ + "first.zip"));
    EXPECT_EQ(hbtest::read_file(apps_ + "data.txt"), "new data");
  }
}

// A component an application lists twice, or two applications share, is
// fetched once and installed.
TEST_F(EngineUpdate, AComponentListedTwiceIsFetchedOnce) {
  ASSERT_TRUE(hbtest::write_file(apps_ + "second.dll",
                                 updtest::file_bytes(updtest::versioned_module("612"))));
  set_text(kPathsKey, "second.dll", apps_);
  const struct {
    const char* name;
    std::string first_comps, second_app;
  } rows[] = {
      {"twice in one list", "1,1", ""},
      {"in two lists", "1",
       "\r\nID=2\r\nTitle=\"Second\"\r\nScript=1\r\nBuild=700\r\nExec=second.dll\r\nComps=1\r\n"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    ASSERT_TRUE(
        hbtest::write_file(served_ + "update2.qus",
                           "[Components]\r\nID=1\r\nFileName=first.zip\r\nDescr=First\r\nSize=" +
                               std::to_string(fs::file_size(served_ + "first.zip")) +
                               "\r\n\r\n[Apps]\r\nID=1\r\nTitle=\"First\"\r\nScript=1\r\nBuild="
                               "700\r\nExec=first.dll\r\nComps=" +
                               r.first_comps + "\r\n" + r.second_app));
    fs::remove_all(download_);
    ASSERT_TRUE(hbtest::write_file(apps_ + "data.txt", "old data"));
    fs::remove(program_ini());
    const size_t asked = server_.requests().size();
    const engine_run run = run_unattended(update_mode_interactive, "/invisible");
    EXPECT_EQ(run.result, update_done) << log_text();
    EXPECT_EQ(server_.requests().size() - asked, 2u) << "the description and the archive once";
    EXPECT_EQ(hbtest::read_file(apps_ + "data.txt"), "new data");
    EXPECT_TRUE(has_line(log_lines("qupdate.log"), kFinalPage)) << log_text();
  }
  set_text(kPathsKey, "second.dll", "");
}

// A server that refuses the connection in an unseen run is named, and the
// run fails.
TEST_F(EngineUpdate, AServerThatRefusesIsNamed) {
  publish();
  const int refusing = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_GE(refusing, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  ASSERT_EQ(::bind(refusing, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(::getsockname(refusing, reinterpret_cast<sockaddr*>(&address), &length), 0);
  HbInternetConnectTo(nullptr, nullptr);
  HbInternetConnectTo("updates.test:80",
                      ("127.0.0.1:" + std::to_string(ntohs(address.sin_port))).c_str());
  const engine_run run = run_unattended(update_mode_interactive, "/invisible");
  ::close(refusing);
  EXPECT_EQ(run.result, update_failed);
  EXPECT_NE(log_text().find(
                "!Cannot connect to the update server updates.test, port 80: the server is set by "
                "Server in section [Download] of " +
                ini_),
            std::string::npos)
      << log_text();
  EXPECT_TRUE(has_line(log_lines("qupdate.log"), kErrorPage)) << log_text();
}

// A server that trickles its answer, a byte every half second, is given
// up after the receive time-out ("ReceiveTimeout" of [Download], here one
// second) as a silent one is: the check run fails and says the request
// could not be made, instead of waiting for as long as the server trickles.
TEST_F(EngineUpdate, AServerThatTricklesIsGivenUpAtTheReceiveTimeOut) {
  publish();
  updserver::options o;
  o.folder = fs::path(served_).parent_path().parent_path().string();
  o.faults["/update/update2.qus"] = {updserver::fault::trickle, 500, {}};
  updserver::server trickling;
  std::string reason;
  ASSERT_TRUE(trickling.start(o, reason)) << reason;
  HbInternetConnectTo(nullptr, nullptr);
  HbInternetConnectTo("updates.test:80",
                      ("127.0.0.1:" + std::to_string(trickling.bound().http)).c_str());
  WritePrivateProfileStringA("Download", "ReceiveTimeout", "1", ini_.c_str());
  const engine_run run = run_unattended(update_mode_check, "/check /invisible /nodial");
  trickling.stop();
  EXPECT_EQ(run.result, update_failed);
  EXPECT_NE(log_text().find("!Cannot send request."), std::string::npos) << log_text();
  EXPECT_TRUE(has_line(log_lines("qupdate.log"),
                       "Can't get update.qus in check mode - check for new version fault"))
      << log_text();
}

// A person who cancels the wizard ends a failed run.
TEST_F(EngineUpdate, ACancelledRunFails) {
  publish();
  hbtest::modal_script cancel([](HWND sheet, int) {
    HbInputClickWindow(GetDlgItem(sheet, IDCANCEL), VK_LBUTTON);
    return false;
  });
  const engine_run run = run_engine(update_mode_interactive, "");
  EXPECT_EQ(run.result, update_failed);
  EXPECT_EQ(hbtest::read_file(apps_ + "data.txt"), "old data");
}

// The engine's own script delivers a later engine beside the running one:
// the run answers 2; the next load resumes in mode 8 with the selection it
// saved, skips the engine's script and installs the rest.
TEST_F(EngineUpdate, TheEngineDeliversItsReplacementAndTheResumedRunFinishes) {
  for (const char* name : {"qupdate.dll", "qupdate.en"})
    fs::copy_file(fs::path(hbtest::out_dir()) / name, fs::path(folder_) / name);
  const std::string engine = folder_ + "/qupdate.dll";
  const std::string later = hbtest::read_file(ENGINE_LATER);
  ASSERT_FALSE(later.empty());
  HMODULE delivered = LoadLibraryA(ENGINE_LATER);
  ASSERT_NE(delivered, nullptr);
  auto get_interface = reinterpret_cast<get_update_interface_fn>(
      reinterpret_cast<void*>(GetProcAddress(delivered, get_update_interface_name)));
  ASSERT_NE(get_interface, nullptr);
  EXPECT_EQ(get_interface()->get_build(), 493) << "a later build than the running engine's";
  FreeLibrary(delivered);
  ASSERT_TRUE(updtest::write_zip(
      served_ + "engine.zip", {entry("update.qis", kReplaceEngine), entry("qupdate.dll", later)}));
  publish(
      "ID=2\r\nFileName=engine.zip\r\nDescr=Engine\r\nSize=" +
          std::to_string(fs::file_size(served_ + "engine.zip")) + "\r\n\r\n",
      "\r\nID=0\r\nTitle=\"Engine\"\r\nScript=2\r\nBuild=493\r\nExec=qupdate.dll\r\nComps=2\r\n");

  const engine_run first = run_unattended(update_mode_interactive, "/invisible", engine);
  EXPECT_EQ(first.result, update_reload);
  EXPECT_FALSE(first.seen);
  // Compared whole, never printed: the files are megabytes.
  EXPECT_TRUE(hbtest::read_file(engine + "~") == later)
      << "the later build waits beside the engine";
  EXPECT_EQ(hbtest::read_file(apps_ + "data.txt"), "old data") << "no install script yet";
  EXPECT_NE(ini_text(ini_, "ParserState", "App 00000001"), "<none>");
  std::vector<std::string> lines = log_lines("qupdate.log");
  EXPECT_TRUE(traced_with(lines, "[update_script] invoke update.qis/"));
  EXPECT_FALSE(has_line(lines, kFinished)) << "the wizard ends for the reload";

  const engine_run second = run_unattended(update_mode_resume, "/invisible", engine);
  EXPECT_EQ(second.result, update_done);
  EXPECT_FALSE(second.seen);
  lines = lines_after("------------------reload update dll");
  ASSERT_FALSE(lines.empty());
  EXPECT_FALSE(traced_with(lines, "[update_script] invoke update.qis/"));
  EXPECT_TRUE(traced_with(lines, "[update_script] invoke install.qis/"));
  EXPECT_TRUE(has_line(lines, kFinalPage));
  EXPECT_TRUE(has_line(lines, kFinished));
  EXPECT_EQ(hbtest::read_file(apps_ + "data.txt"), "new data");
  EXPECT_EQ(ini_text(program_ini(), "Versions", "first.dll"), "700");
}

}  // namespace
