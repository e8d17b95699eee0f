// The system object's services and drivers: through the service manager on
// NT-family systems, through the registry on Windows 9x.
#include <string>
#include <vector>

#include "update/core/error_list.h"
#include "update/script/system/inst_system.h"
#include "update/settings/run_state.h"

namespace {

// Installs and removes the firewall's driver, its plug-in drivers and its service. On NT-family
// systems the methods create services through the context's manager handle and remove them through
// stop_and_delete, which waits in wait_stopped; otherwise the driver and the service are registry
// entries, and plug-ins need no work. Some of the registry changes set restart_needed in the
// shared run state. File names are joined straight onto install_dir, so that text must end with a
// separator.
constexpr const char* kPktdrv = "PKTDRV";
constexpr const char* kFirewallService = "HarbeltFirewall";
constexpr const char* kVxdKey = "SYSTEM\\CurrentControlSet\\Services\\VxD\\PKTDRV95";
constexpr const char* kRunServices = "Software\\Microsoft\\Windows\\CurrentVersion\\RunServices";
constexpr const char* kRunServicesValue = "Harbelt Firewall";
constexpr DWORD kStopPoll = 100;
// A service that never stops must not hold the update for ever.
constexpr DWORD kStopLimit = 30000;

// Waits one poll on the layer's clock, so that tests can drive it.
void pause(DWORD ms) {
  // Nothing sets this event, so the wait lasts the full time. If it cannot be created the pause is
  // skipped, and the caller's time limit still ends its loop.
  HANDLE never = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  if (!never) return;
  WaitForSingleObject(never, ms);
  CloseHandle(never);
}

// Polls until the service reports stopped; false after the limit.
bool wait_stopped(SC_HANDLE service) {
  const DWORD start = GetTickCount();
  for (;;) {
    SERVICE_STATUS status{};
    // A failed query ends the wait too, as further polls of that handle would tell nothing.
    if (!QueryServiceStatus(service, &status) || status.dwCurrentState == SERVICE_STOPPED)
      return true;
    // The unsigned difference stays right when the tick count wraps: from FFFFFF00 to 00000100 it
    // is 200 hexadecimal, or 512 ms.
    if (GetTickCount() - start >= kStopLimit) return false;
    pause(kStopPoll);
  }
}

std::string oem_text(const std::string& text) {
  // The text goes through UTF-16 on its way from the system code page to the OEM one. If either
  // size query fails, the text is returned unconverted.
  const int wide_size = MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, nullptr, 0);
  if (wide_size <= 0) return text;
  std::vector<WCHAR> wide(static_cast<size_t>(wide_size));
  MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, wide.data(), wide_size);
  const int size = WideCharToMultiByte(CP_OEMCP, 0, wide.data(), -1, nullptr, 0, nullptr, nullptr);
  if (size <= 0) return text;
  std::string oem(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_OEMCP, 0, wide.data(), -1, oem.data(), size, nullptr, nullptr);
  // The size counted the terminator, which std::string keeps for itself.
  oem.resize(static_cast<size_t>(size - 1));
  return oem;
}

DWORD major_version() {
  OSVERSIONINFOA info{};
  info.dwOSVersionInfoSize = sizeof info;
  // An unknown version gives 0, which SysPktdrvInstall treats like a version before 5.
  return GetVersionExA(&info) ? info.dwMajorVersion : 0;
}

}  // namespace

// The service is deleted even when it will not stop (it then goes at the
// next restart); the answer tells the script it did not stop.
bool inst_system::stop_and_delete(const char* service_name) {
  SC_HANDLE service = OpenServiceA(context_.scm, service_name, SERVICE_ALL_ACCESS);
  if (!service) return false;
  SERVICE_STATUS status{};
  // A service that is not running refuses the stop, so the result is not checked; the first poll
  // then finds it stopped.
  ControlService(service, SERVICE_CONTROL_STOP, &status);
  const bool stopped = wait_stopped(service);
  DeleteService(service);
  // DeleteService just marks the service. It goes once it has stopped and its handles are closed,
  // so this one must not stay open.
  CloseServiceHandle(service);
  return stopped;
}

bool inst_system::SysPktdrvInstall() {
  const std::string folder = install_dir();
  if (!context_.nt) {
    HKEY key = nullptr;
    if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, kVxdKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                        nullptr) != ERROR_SUCCESS)
      return false;
    const std::string path = oem_text(GetShortPath(folder + "PKTDRV95.VXD"));
    RegSetValueExA(key, "StaticVxD", 0, REG_SZ, reinterpret_cast<const BYTE*>(path.c_str()),
                   static_cast<DWORD>(path.size() + 1));
    RegCloseKey(key);
    return true;
  }
  // With the folder "C:\fw\", version 5 and later take "C:\fw\2000\PKTDRVNT.SYS" and version 4
  // takes "C:\fw\PKTDRVNT.SYS".
  const std::string binary =
      folder + (major_version() >= 5 ? "2000\\PKTDRVNT.SYS" : "PKTDRVNT.SYS");
  // The dependency list ends with an empty string, so "Tcpip" carries a written zero besides the
  // literal's own. An existing service of this name makes the call fail.
  SC_HANDLE service =
      CreateServiceA(context_.scm, kPktdrv, "Harbelt Firewall Kernel Driver", SERVICE_ALL_ACCESS,
                     SERVICE_KERNEL_DRIVER, SERVICE_AUTO_START, SERVICE_ERROR_NORMAL,
                     binary.c_str(), "PNP_TDI", nullptr, "Tcpip\0", nullptr, nullptr);
  if (!service) return false;
  // Automatic start takes effect at the next system start; this starts the driver now as well.
  StartServiceA(service, 0, nullptr);
  CloseServiceHandle(service);
  return true;
}

bool inst_system::SysPktdrvUninstall() {
  if (context_.nt) return stop_and_delete(kPktdrv);
  RegDeleteKeyA(HKEY_LOCAL_MACHINE, kVxdKey);
  // A static VxD stays loaded until Windows restarts, so deleting its key does not unload it.
  current_run().restart_needed = true;
  return true;
}

bool inst_system::SysPktdrvPluginInstall(const std::string& file_name) {
  if (!context_.nt) return true;
  const std::string display = "Harbelt Firewall PlugIn (" + file_name + ")";
  const std::string binary = install_dir() + file_name;
  // The file name doubles as the service name, so SysPktdrvPluginUninstall must be given the same
  // text. The driver is started on demand, not here.
  SC_HANDLE service =
      CreateServiceA(context_.scm, file_name.c_str(), display.c_str(), SERVICE_ALL_ACCESS,
                     SERVICE_KERNEL_DRIVER, SERVICE_DEMAND_START, SERVICE_ERROR_NORMAL,
                     binary.c_str(), nullptr, nullptr, nullptr, nullptr, nullptr);
  if (service) CloseServiceHandle(service);
  return true;
}

bool inst_system::SysPktdrvPluginUninstall(const std::string& service_name) {
  if (!context_.nt) return true;
  return stop_and_delete(service_name.c_str());
}

bool inst_system::SysTarnelInstall() {
  const std::string program = install_dir() + "harbelt.exe";
  if (!context_.nt) {
    HKEY key = nullptr;
    // The key is opened, not created, so a system without it gets false and no restart request.
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kRunServices, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS)
      return false;
    const std::string line = program + " /service";
    RegSetValueExA(key, kRunServicesValue, 0, REG_SZ, reinterpret_cast<const BYTE*>(line.c_str()),
                   static_cast<DWORD>(line.size() + 1));
    RegCloseKey(key);
    current_run().restart_needed = true;
    return true;
  }
  // The service is created but not started here. The null account name means LocalSystem, which an
  // interactive service requires.
  SC_HANDLE service = CreateServiceA(
      context_.scm, kFirewallService, "Harbelt Firewall Service", SERVICE_ALL_ACCESS,
      SERVICE_WIN32_OWN_PROCESS | SERVICE_INTERACTIVE_PROCESS, SERVICE_AUTO_START,
      SERVICE_ERROR_NORMAL, program.c_str(), nullptr, nullptr, nullptr, nullptr, nullptr);
  if (!service) return false;
  CloseServiceHandle(service);
  return true;
}

bool inst_system::SysTarnelUninstall() {
  if (context_.nt) return stop_and_delete(kFirewallService);
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kRunServices, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS)
    return false;
  // Just the firewall's own value goes, as other programs keep their entries in this key too.
  RegDeleteValueA(key, kRunServicesValue);
  RegCloseKey(key);
  return true;
}
