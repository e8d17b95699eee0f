// harbelt as the firewall service: started and stopped by the service
// control manager, tracing each change of the log-off signal; and the
// host's "machine.conf" beside its engine library, byte for byte.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <hb_testing.h>
#include <windows.h>

#include "hb_test.h"
#include "service_mode.h"

namespace {

// Runs harbelt in two ways and compares what it leaves behind: as a service, the trace lines in
// its log; as a program, the bytes of its machine.conf. The service test moves in lockstep with
// the service through a semaphore, so each state is traced before the next one is set. The helpers
// here filter the log down to the service's lines, without their prefix, and find the service's
// process number; the expected file is built separately by hand.
std::string service_lines() {
  std::string lines;
  const std::string log = hbtest::read_file(hbtest::root_dir() + "/harbelt.log");
  for (size_t at = 0; at < log.size();) {
    size_t end = log.find('\n', at);
    // A last line without a newline runs to the end of the text; `at` then passes the size and the
    // loop ends.
    if (end == std::string::npos) end = log.size();
    if (log.compare(at, 8, "service ") == 0) lines += log.substr(at + 8, end - at - 8) + "\n";
    at = end + 1;
  }
  return lines;
}

// Takes the first "pid " in the listing, so it suits a list with one running service. It gives 0
// when there is none, and std::stoul stops at the first character after the digits.
DWORD service_pid() {
  char listed[4096] = {};
  HbDescribeServices(listed, sizeof listed);
  const std::string text = listed;
  const size_t at = text.find("pid ");
  return at == std::string::npos ? 0 : static_cast<DWORD>(std::stoul(text.substr(at + 4)));
}

TEST(HarbeltService, StartedAndStoppedByTheServiceManagerTracingTheLogoffSignal) {
  // A semaphore keeps count, so a trace made before the test gets round to waiting is not lost. It
  // starts at 0, and each wait below uses up one trace.
  HANDLE traced = CreateSemaphoreA(nullptr, 0, 100, service_traced_semaphore);
  ASSERT_NE(traced, nullptr);
  SC_HANDLE scm = OpenSCManagerA(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
  ASSERT_NE(scm, nullptr);
  const std::string image = hbtest::out_dir() + "/harbelt";
  SC_HANDLE service =
      CreateServiceA(scm, "HarbeltFirewall", "Harbelt Firewall", SERVICE_ALL_ACCESS,
                     SERVICE_WIN32_OWN_PROCESS, SERVICE_AUTO_START, SERVICE_ERROR_NORMAL,
                     image.c_str(), nullptr, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(service, nullptr);
  HKEY key = nullptr;
  ASSERT_EQ(
      RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SYSTEM\\CurrentControlSet\\Services\\HarbeltFirewall", 0,
                    KEY_ALL_ACCESS, &key),
      ERROR_SUCCESS);
  DWORD one = 1;
  RegSetValueExA(key, "HbLaunch", 0, REG_DWORD, reinterpret_cast<BYTE*>(&one), sizeof one);
  RegCloseKey(key);

  LPCSTR args[] = {"/service"};
  ASSERT_TRUE(StartServiceA(service, 1, args));
  ASSERT_EQ(WaitForSingleObject(traced, 30000), WAIT_OBJECT_0);
  // The event is opened, not created, so this succeeds only when somebody else already holds it.
  HANDLE gina = OpenEventA(EVENT_MODIFY_STATE | SYNCHRONIZE, FALSE, "hb_gina_event");
  ASSERT_NE(gina, nullptr) << "the service holds the event";
  SetEvent(gina);
  // The wait between setting and resetting matters: done back to back, the set state could pass
  // before the service looked, and its line would be missing.
  ASSERT_EQ(WaitForSingleObject(traced, 30000), WAIT_OBJECT_0);
  ResetEvent(gina);
  ASSERT_EQ(WaitForSingleObject(traced, 30000), WAIT_OBJECT_0);

  // The handle is taken while the service still runs, as its number cannot be looked up after the
  // end. Waiting on it means the process has ended before the log is read.
  HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, service_pid());
  ASSERT_NE(process, nullptr);
  SERVICE_STATUS status{};
  ASSERT_TRUE(ControlService(service, SERVICE_CONTROL_STOP, &status));
  ASSERT_EQ(WaitForSingleObject(process, 30000), WAIT_OBJECT_0);
  ASSERT_TRUE(QueryServiceStatus(service, &status));
  EXPECT_EQ(status.dwCurrentState, DWORD(SERVICE_STOPPED));
  EXPECT_EQ(service_lines(),
            "started, hb_gina_event reset\nhb_gina_event set\nhb_gina_event reset\nstopped\n");
  CloseHandle(process);
  CloseHandle(gina);
  CloseServiceHandle(service);
  CloseServiceHandle(scm);
  CloseHandle(traced);
}

// The file as the binary configuration form lays it out, built by hand:
// names sorted with case in the table; in the tree and the data block the
// section's names as the configuration store walks them (case ignored, the
// greatest first); the data block combined with the form's table.
std::string machine_conf(uint8_t version, const uint8_t address[4], uint16_t port) {
  const uint8_t table[16] = {0x5A, 0xC3, 0x17, 0x8E, 0x21, 0xF4, 0x6B, 0x90,
                             0x3D, 0xA7, 0x4C, 0x05, 0xB9, 0x62, 0xE8, 0x1F};
  // Version at 0, the port at 1 with its low byte first, the address at 3. Port 802 is 0x0322 and
  // gives the bytes 22 03; port 8802 is 0x2262 and gives 62 22.
  std::string data = {char(version),    char(port & 0xFF), char(port >> 8), char(address[0]),
                      char(address[1]), char(address[2]),  char(address[3])};
  // Each byte is combined with the table byte at the same position; the seven bytes of data stay
  // within the sixteen of the table.
  for (size_t i = 0; i < data.size(); ++i) data[i] = char(uint8_t(data[i]) ^ table[i]);
  using namespace std::string_literals;
  // The s suffix keeps the embedded zeros, where a plain literal would end at the first one. The 7
  // is the size of the data. Each name follows its number and its length with the closing zero, so
  // "Corporate" has 0x0A. A value entry holds offset, size and name number.
  return "\xFF\xC0\x00\xAB"s + "\x03\0\0\0"s + "\x07\0\0\0"s + data +
         "\x01\0\0\0\x08\0\0\0AUSAddr\0"s + "\x02\0\0\0\x08\0\0\0AUSPort\0"s +
         "\x03\0\0\0\x0A\0\0\0Corporate\0"s + "\x04\0\0\0\x11\0\0\0CorporateVersion\0"s +
         "\0\0\0\0"s +                   // the table's end
         "<\0"s + "<\0"s +               // the root, "Corporate"
         "1\0\0\0\0\x01\x04\0\0\0"s +    // CorporateVersion at 0, 1 byte
         "1\x01\0\0\0\x02\x02\0\0\0"s +  // AUSPort at 1, 2 bytes
         "1\x03\0\0\0\x04\x01\0\0\0"s +  // AUSAddr at 3, 4 bytes
         "]\x03\0\0\0"s + "]"s;
}

TEST(HarbeltMachineConf, WrittenBesideTheEngineWhenMissingOrAsked) {
  namespace fs = std::filesystem;
  const std::string folder = hbtest::make_temp_dir("host") + "/";
  for (const char* name : {"harbelt", "engine.dll", "hb_data.dll", "hb_data.en", "libplatform.so",
                           "libhbaccess.so", "rc_macro.lst", "hbst_ui.dll"}) {
    const fs::path from = fs::path(hbtest::out_dir()) / name;
    if (fs::exists(from)) fs::copy_file(from, fs::path(folder) / name);
  }
  const std::string file = folder + "machine.conf";
  // The first address is what the host is expected to write by default, the second what the option
  // asks for.
  const uint8_t loopback[4] = {127, 0, 0, 1}, corporate[4] = {10, 0, 0, 5};
  const struct {
    std::vector<std::string> options;
    std::string before, after;
  } cases[] = {
      {{}, "", machine_conf(0, loopback, 802)},
      {{}, "kept", "kept"},
      {{"--corporate", "1,10.0.0.5,8802"}, "kept", machine_conf(1, corporate, 8802)},
  };
  for (const auto& c : cases) {
    // The file left by the previous case has to go, or the case that starts without one would find
    // it.
    fs::remove(file);
    if (!c.before.empty()) {
      ASSERT_TRUE(hbtest::write_file(file, c.before));
    }
    std::vector<std::string> args = {folder + "harbelt", "--count", "1", "--rate", "1000"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    auto run = hbtest::run_program(args, hbtest::this_environment());
    EXPECT_EQ(run.code, 0) << run.output;
    EXPECT_EQ(hbtest::read_file(file), c.after) << c.before;
  }
  // An address of three numbers is refused with exit code 2.
  auto wrong = hbtest::run_program({folder + "harbelt", "--corporate", "1,10.0.0,8802"},
                                   hbtest::this_environment());
  EXPECT_EQ(wrong.code, 2);
}

}  // namespace
