// The environment, the machine's and user's names, version and system
// information, locale ids and code pages.
#include <pwd.h>
#include <sys/sysinfo.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "core/handles.h"
#include "core/path.h"

#include <hb_testing.h>

// Answers Windows calls about the environment, machine, user, version and locale from Linux
// sources or from fixed values. The environment calls work on the process's own environ and hold
// one lock from the lookup of a name to the copy or change that follows. The computer and user
// name calls fail on a missing or short buffer and give the size to call again with.
// HbSetReportedVersion stores a version in a locked record, and GetVersionExA lays it over its
// defaults.
extern char** environ;

namespace hb {
namespace {

constexpr DWORD ERROR_BUFFER_OVERFLOW_ = 111;

std::mutex g_env_lock;

// Environment names compare without case, as on the platform.
const char* find_env(const char* name) {
  // An entry with the exact case wins; the scan then takes the first that matches without case.
  // The result points into the environment, so callers hold g_env_lock until they have finished
  // with it.
  if (const char* v = std::getenv(name)) return v;
  size_t n = std::strlen(name);
  // The '=' right after the n matched bytes makes the whole name match: PATH does not find
  // PATHEXT=x.
  for (char** e = environ; e && *e; ++e)
    if (::strncasecmp(*e, name, n) == 0 && (*e)[n] == '=') return *e + n + 1;
  return nullptr;
}

}  // namespace
}  // namespace hb

using namespace hb;

DWORD WINAPI GetEnvironmentVariableA(LPCSTR lpName, LPSTR lpBuffer, DWORD nSize) {
  if (!lpName || !*lpName) return fail(ERROR_ENVVAR_NOT_FOUND, DWORD(0));
  std::lock_guard<std::mutex> g(g_env_lock);
  const char* v = find_env(lpName);
  if (!v) return fail(ERROR_ENVVAR_NOT_FOUND, DWORD(0));
  // An empty value has length 0, the same number a missing name returns, so callers need a cleared
  // last error to tell them apart.
  SetLastError(ERROR_SUCCESS);
  return copy_out(v, lpBuffer, nSize);
}

BOOL WINAPI SetEnvironmentVariableA(LPCSTR lpName, LPCSTR lpValue) {
  // '=' ends the name in an environment entry, so a name that holds one could not be found again.
  if (!lpName || !*lpName || std::strchr(lpName, '=')) return fail(ERROR_INVALID_PARAMETER, FALSE);
  std::lock_guard<std::mutex> g(g_env_lock);
  // A null value deletes the variable, and deleting one that does not exist is an error; an empty
  // string is stored as a value.
  if (!lpValue) {
    if (!find_env(lpName)) return fail(ERROR_ENVVAR_NOT_FOUND, FALSE);
    ::unsetenv(lpName);
    return TRUE;
  }
  if (::setenv(lpName, lpValue, 1) != 0) return fail(ERROR_NOT_ENOUGH_MEMORY, FALSE);
  return TRUE;
}

DWORD WINAPI ExpandEnvironmentStringsA(LPCSTR lpSrc, LPSTR lpDst, DWORD nSize) {
  if (!lpSrc) return fail(ERROR_INVALID_PARAMETER, DWORD(0));
  std::string out;
  {
    // One lock covers the whole text, so all its names are looked up in the same state of the
    // environment.
    std::lock_guard<std::mutex> g(g_env_lock);
    for (const char* p = lpSrc; *p;) {
      const char* close = *p == '%' ? std::strchr(p + 1, '%') : nullptr;
      // "%%" encloses no name: the first % is copied as it is and the second is tried as an
      // opener. A % with no partner is copied too.
      if (close && close > p + 1) {
        std::string name(p + 1, close);
        if (const char* v = find_env(name.c_str())) {
          // The value is appended without being scanned, so a %NAME% inside it stays as text.
          out += v;
          p = close + 1;
          continue;
        }
        // Unknown names stay as written; the closing % may open the next.
        out.append(p, close);
        // With NO unset and HOME=/h, "%NO%HOME%" first gives "%NO", then reads "%HOME%" from the
        // shared %, ending as "%NO/h".
        p = close;
        continue;
      }
      out += *p++;
    }
  }
  // The size includes the final null and is returned even when nothing is copied; a short buffer
  // is left untouched.
  DWORD need = static_cast<DWORD>(out.size() + 1);
  if (lpDst && nSize >= need) std::memcpy(lpDst, out.c_str(), need);
  else if (lpDst && nSize > 0) SetLastError(ERROR_INSUFFICIENT_BUFFER);
  return need;
}

BOOL WINAPI GetComputerNameA(LPSTR lpBuffer, LPDWORD nSize) {
  if (!nSize) return fail(ERROR_INVALID_PARAMETER, FALSE);
  char host[256] = {};
  ::gethostname(host, sizeof host - 1);
  std::string name(host);
  // Only the first label is kept, then cut to the length limit and put in ASCII capitals:
  // "build-7.lan" becomes "BUILD-7".
  name = name.substr(0, name.find('.'));
  name = name.substr(0, MAX_COMPUTERNAME_LENGTH);
  for (char& c : name)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  if (name.empty()) name = "HARBELT";
  // The null needs room too: "BUILD-7" has 7 characters, so a size of 7 fails and asks for 8. On
  // success the size returned is 7, without the null.
  if (!lpBuffer || *nSize <= name.size()) {
    *nSize = static_cast<DWORD>(name.size() + 1);
    return fail(ERROR_BUFFER_OVERFLOW_, FALSE);
  }
  std::memcpy(lpBuffer, name.c_str(), name.size() + 1);
  *nSize = static_cast<DWORD>(name.size());
  return TRUE;
}

BOOL WINAPI GetUserNameA(LPSTR lpBuffer, LPDWORD pcbBuffer) {
  if (!pcbBuffer) return fail(ERROR_INVALID_PARAMETER, FALSE);
  std::string name;
  passwd pw{};
  passwd* found = nullptr;
  char buf[4096];
  // getpwuid_r also returns 0 when the user has no entry, leaving found null; the numeric user id
  // then serves as the name.
  if (::getpwuid_r(::getuid(), &pw, buf, sizeof buf, &found) == 0 && found) name = found->pw_name;
  if (name.empty()) name = std::to_string(::getuid());
  if (!lpBuffer || *pcbBuffer <= name.size()) {
    *pcbBuffer = static_cast<DWORD>(name.size() + 1);
    return fail(ERROR_INSUFFICIENT_BUFFER, FALSE);
  }
  std::memcpy(lpBuffer, name.c_str(), name.size() + 1);
  *pcbBuffer = static_cast<DWORD>(name.size() + 1);
  return TRUE;
}

namespace {
// The version tests make the layer report (major 0: the default).
struct reported_version {
  std::mutex lock;
  DWORD major = 0, minor = 0, platform_id = 0;
};
reported_version& reported() {
  // Made on first use and never deleted, so it stays usable while other static objects are
  // destroyed at exit.
  static auto* v = new reported_version;
  return *v;
}
}  // namespace

void HbSetReportedVersion(DWORD major, DWORD minor, DWORD platform_id) {
  std::lock_guard<std::mutex> guard(reported().lock);
  reported().major = major;
  reported().minor = minor;
  reported().platform_id = platform_id;
}

// The system was made for Windows XP SP2; that is what the layer reports
// unless a test sets another version.
BOOL WINAPI GetVersionExA(LPOSVERSIONINFOA info) {
  if (!info) return fail(ERROR_NOACCESS, FALSE);
  // Read before the memset clears it; it tells which of the two structures the caller passed and
  // so how many bytes may be written.
  DWORD size = info->dwOSVersionInfoSize;
  if (size != sizeof(OSVERSIONINFOA) && size != sizeof(OSVERSIONINFOEXA))
    return fail(ERROR_INSUFFICIENT_BUFFER, FALSE);
  std::memset(info, 0, size);
  info->dwOSVersionInfoSize = size;
  info->dwMajorVersion = 5;
  info->dwMinorVersion = 1;
  info->dwBuildNumber = 2600;
  info->dwPlatformId = VER_PLATFORM_WIN32_NT;
  std::strcpy(info->szCSDVersion, "Service Pack 2");
  {
    std::lock_guard<std::mutex> guard(reported().lock);
    // Only major, minor and platform are replaced; the build number and service pack text keep
    // their defaults.
    if (reported().major != 0) {
      info->dwMajorVersion = reported().major;
      info->dwMinorVersion = reported().minor;
      info->dwPlatformId = reported().platform_id;
    }
  }
  if (size == sizeof(OSVERSIONINFOEXA)) {
    auto* ex = reinterpret_cast<OSVERSIONINFOEXA*>(info);
    ex->wServicePackMajor = 2;
    ex->wSuiteMask = 0x0100;  // VER_SUITE_SINGLEUSERTS
    ex->wProductType = VER_NT_WORKSTATION;
  }
  return TRUE;
}

// Build in the high word, minor in the second byte, major in the lowest: 0x0A280105.
DWORD WINAPI GetVersion(void) { return (2600u << 16) | (1u << 8) | 5u; }

void WINAPI GetSystemInfo(LPSYSTEM_INFO si) {
  if (!si) return;
  std::memset(si, 0, sizeof *si);
  si->wProcessorArchitecture = PROCESSOR_ARCHITECTURE_INTEL;
  si->dwPageSize = static_cast<DWORD>(::sysconf(_SC_PAGESIZE));
  si->lpMinimumApplicationAddress = reinterpret_cast<LPVOID>(0x10000);
  si->lpMaximumApplicationAddress = reinterpret_cast<LPVOID>(0x7FFFFFFEFFFFull);
  long cpus = ::sysconf(_SC_NPROCESSORS_ONLN);
  si->dwNumberOfProcessors = static_cast<DWORD>(cpus > 0 ? cpus : 1);
  // One bit for each processor, so 4 give 0xF. From 64 on, the shift would reach the width of the
  // type, which is undefined.
  si->dwActiveProcessorMask = si->dwNumberOfProcessors >= 64 ? ~DWORD_PTR{0}
                                                              : (DWORD_PTR{1} << si->dwNumberOfProcessors) - 1;
  si->dwProcessorType = PROCESSOR_INTEL_PENTIUM;
  si->dwAllocationGranularity = 65536;
  si->wProcessorLevel = 6;
}

void WINAPI GlobalMemoryStatus(LPMEMORYSTATUS ms) {
  if (!ms) return;
  struct sysinfo s{};
  ::sysinfo(&s);
  std::memset(ms, 0, sizeof *ms);
  ms->dwLength = sizeof *ms;
  // sysinfo counts in units of mem_unit bytes; a 0 there is taken as single bytes.
  uint64_t unit = s.mem_unit ? s.mem_unit : 1;
  ms->dwTotalPhys = s.totalram * unit;
  ms->dwAvailPhys = (s.freeram + s.bufferram) * unit;
  ms->dwTotalPageFile = (s.totalram + s.totalswap) * unit;
  ms->dwAvailPageFile = (s.freeram + s.freeswap) * unit;
  ms->dwTotalVirtual = 0x7FFE0000;
  ms->dwAvailVirtual = 0x7FFE0000;
  // The unit cancels out: 1000 total with 200 free and 50 in buffers gives 100 - 25 = 75 percent.
  // A zero total, as when sysinfo fails, gives 0 without dividing.
  ms->dwMemoryLoad = s.totalram ? static_cast<DWORD>(100 - (100 * (s.freeram + s.bufferram)) / s.totalram) : 0;
}

LCID WINAPI GetUserDefaultLCID(void) { return 0x0409; }
LCID WINAPI GetSystemDefaultLCID(void) { return 0x0409; }
LANGID WINAPI GetUserDefaultLangID(void) { return 0x0409; }
LANGID WINAPI GetSystemDefaultLangID(void) { return 0x0409; }
UINT WINAPI GetACP(void) { return CP_UTF8; }
UINT WINAPI GetOEMCP(void) { return CP_UTF8; }
