// SearchPathA/W: a file looked for in a list of folders.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>
#include <vector>

#include "core/handles.h"
#include "core/path.h"
#include "core/root.h"
#include "core/text.h"

namespace hb {
namespace {

// Finds a file for SearchPathA and SearchPathW, which share search and differ in how they hand
// back the result. search converts the name, adds the extension, then tries each folder in order
// until is_file accepts a candidate. The folders come from the caller's list or, when that is
// null, from default_folders: the program's own, the current one, the Windows ones, then PATH.
std::vector<std::string> default_folders() {
  std::vector<std::string> dirs;
  char self[4096];
  // readlink writes no terminator, so one byte is held back for it.
  ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
  if (n > 0) {
    self[n] = 0;
    dirs.push_back(dir_name(self));
  }
  dirs.push_back(".");
  dirs.push_back(windows_dir() + "/system32");
  dirs.push_back(windows_dir());
  if (const char* path = std::getenv("PATH")) {
    std::stringstream ss(path);
    std::string d;
    while (std::getline(ss, d, ':'))
      if (!d.empty()) dirs.push_back(d);
  }
  return dirs;
}

// A file, found without regard to case; p becomes its name.
bool is_file(std::string& p) {
  struct stat st{};
  p = resolve_case(p);
  // Whatever is not a folder counts, devices and pipes included; stat follows links.
  return ::stat(p.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

// The full path found, or empty (error set).
std::string search(const char* path, const char* file, const char* ext) {
  std::string name;
  if (!posix_path(file, name)) return {};
  // The extension brings its own dot: report with .txt becomes report.txt, while v1.2 stays as it
  // is.
  if (ext && *ext && base_name(name).find('.') == std::string::npos) name += ext;
  if (!name.empty() && name[0] == '/') {
    if (is_file(name)) return name;
    SetLastError(ERROR_FILE_NOT_FOUND);
    return {};
  }
  std::vector<std::string> dirs;
  // An empty list is not a null one: it gives no folders, so a relative name fails without the
  // defaults being tried.
  if (path) {
    std::stringstream ss(backslashes_to_slashes(path));
    std::string d;
    while (std::getline(ss, d, ';'))
      if (!d.empty()) dirs.push_back(d);
  } else {
    dirs = default_folders();
  }
  for (auto& d : dirs) {
    std::string candidate = d + "/" + name;
    if (is_file(candidate)) {
      if (candidate[0] != '/') {
        char cwd[4096];
        // With /work as the current folder, a hit at ./a.txt is returned as /work/a.txt.
        if (candidate.compare(0, 2, "./") == 0) candidate.erase(0, 2);
        if (::getcwd(cwd, sizeof cwd)) candidate = std::string(cwd) + "/" + candidate;
      }
      return candidate;
    }
  }
  SetLastError(ERROR_FILE_NOT_FOUND);
  return {};
}

}  // namespace
}  // namespace hb

using namespace hb;

DWORD WINAPI SearchPathA(LPCSTR lpPath, LPCSTR lpFileName, LPCSTR lpExtension, DWORD nBufferLength, LPSTR lpBuffer,
                         LPSTR* lpFilePart) {
  std::string found = search(lpPath, lpFileName, lpExtension);
  if (found.empty()) return 0;
  DWORD r = copy_out(found, lpBuffer, nBufferLength);
  if (lpFilePart && lpBuffer && r < nBufferLength) *lpFilePart = lpBuffer + found.rfind('/') + 1;
  return r;
}

DWORD WINAPI SearchPathW(LPCWSTR lpPath, LPCWSTR lpFileName, LPCWSTR lpExtension, DWORD nBufferLength, LPWSTR lpBuffer,
                         LPWSTR* lpFilePart) {
  if (!lpFileName) return fail(ERROR_INVALID_PARAMETER, DWORD(0));
  std::string path = lpPath ? narrow(lpPath) : std::string();
  std::string file = narrow(lpFileName), ext = lpExtension ? narrow(lpExtension) : std::string();
  std::string found = search(lpPath ? path.c_str() : nullptr, file.c_str(), ext.c_str());
  if (found.empty()) return 0;
  std::u16string wide = widen(found);
  // Lengths count UTF-16 units after conversion. For a path of 10 units, a buffer of 10 gets 11
  // back, terminator included, and a buffer of 11 gets 10.
  if (!lpBuffer || nBufferLength <= wide.size()) return static_cast<DWORD>(wide.size() + 1);
  std::copy(wide.begin(), wide.end(), lpBuffer);
  lpBuffer[wide.size()] = 0;
  if (lpFilePart) *lpFilePart = lpBuffer + wide.rfind(u'/') + 1;
  return static_cast<DWORD>(wide.size());
}
