// The system object's shell folders and links.
#include <shlobj.h>
#include <shobjidl.h>

#include <string>
#include <vector>

#include "update/core/error_list.h"
#include "update/script/system/inst_system.h"

namespace {

// Finds the Start menu's program folder and writes shortcuts into it. ShellCreateIcon gets the
// folder from ShellStartMenuFolder, creates the group below it, divides the target into program
// and switches with split_target, and has save_link store the result. It uses COM, which must
// already be initialized on the calling thread. ShellStartMenuFolderForUser asks for the folder
// while impersonating the desktop shell's user, and falls back to the engine's own identity when a
// step fails.
typedef BOOL(WINAPI* special_folder_fn)(HWND, LPSTR, int, BOOL);

// Through the shell library the process has loaded, as a system without
// the function must still run the rest of a script.
std::string special_folder(int csidl, bool nt) {
  // This adds no reference to the library, so there is nothing to free. The log numbers tell the
  // failures apart: 1 library not loaded, 2 function missing, 3 lookup failed.
  HMODULE shell = GetModuleHandleA("shell32.dll");
  if (!shell) {
    report("[get_folder_location] error %d - %d/%d", 1, csidl, nt ? 1 : 0);
    return {};
  }
  auto get = reinterpret_cast<special_folder_fn>(
      reinterpret_cast<void*>(GetProcAddress(shell, "SHGetSpecialFolderPathA")));
  if (!get) {
    report("[get_folder_location] error %d - %d/%d", 2, csidl, nt ? 1 : 0);
    return {};
  }
  char folder[MAX_PATH] = {};
  // FALSE means the folder is not created when missing. Callers take the empty text as failure.
  if (!get(nullptr, folder, csidl, FALSE)) {
    report("[get_folder_location] error %d - %d/%d", 3, csidl, nt ? 1 : 0);
    return {};
  }
  return folder;
}

bool is_file(const std::string& path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  // A folder does not count, so split_target cannot take a folder whose name ends before a blank
  // for the program.
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Every missing folder of the path, from the left; the current folder
// stays where it is.
bool create_folders(const std::string& path) {
  // Starting at 1 keeps a leading separator from giving an empty part, and running up to the size
  // includes the last folder. "C:\A\B" is tried as "C:", "C:\A" and "C:\A\B".
  for (size_t i = 1; i <= path.size(); ++i) {
    if (i < path.size() && path[i] != '\\' && path[i] != '/') continue;
    const std::string part = path.substr(0, i);
    const DWORD attributes = GetFileAttributesA(part.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) continue;
    // A file that already has the folder's name also ends up here and makes the call fail.
    if (!CreateDirectoryA(part.c_str(), nullptr)) return false;
  }
  return true;
}

struct link_target {
  std::string path;
  std::string arguments;
  bool has_arguments = false;
};

// A program path with blanks in it is followed by its switches: the
// longest part before a blank that names a file is the path.
link_target split_target(const std::string& target) {
  link_target split{target, {}, false};
  if (is_file(target)) return split;
  // For "C:\My App\a.exe /x y" the cut before "y" names no file, but the next one to the left
  // does, so the arguments are "/x y". The test for a blank above 0 keeps blank - 1 from wrapping.
  for (size_t blank = target.rfind(' '); blank != std::string::npos && blank > 0;
       blank = target.rfind(' ', blank - 1)) {
    if (is_file(target.substr(0, blank)))
      return {target.substr(0, blank), target.substr(blank + 1), true};
  }
  const size_t first = target.find(' ');
  if (first != std::string::npos) {
    split.arguments = target.substr(first + 1);
    split.has_arguments = true;
  }
  return split;
}

std::vector<WCHAR> wide_text(const std::string& text) {
  const int size = MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, nullptr, 0);
  // There is at least one element, and it starts as zero, so callers get a terminated text even
  // when the conversion fails.
  std::vector<WCHAR> wide(static_cast<size_t>(size > 0 ? size : 1));
  if (size > 0) MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, wide.data(), size);
  return wide;
}

bool save_link(IShellLinkA* link, const std::string& file) {
  HANDLE empty = CreateFileA(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
  // The file was opened without sharing, so it must be closed before Save can write to it.
  if (empty != INVALID_HANDLE_VALUE) CloseHandle(empty);
  IPersistFile* persist = nullptr;
  if (FAILED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&persist))))
    return false;
  // IPersistFile takes its file name in UTF-16 even though the link itself is filled through the
  // ANSI interface.
  const HRESULT saved = persist->Save(wide_text(file).data(), TRUE);
  persist->Release();
  return SUCCEEDED(saved);
}

}  // namespace

bool inst_system::ShellCreateIcon(const std::string& target, const std::string& group,
                                  const std::string& name, const std::string& fourth,
                                  int32_t fifth) {
  report("[create_link] %s|%s|%s|%s, %d", group.c_str(), target.c_str(), name.c_str(),
         fourth.c_str(), fifth);
  IShellLinkA* link = nullptr;
  if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                              reinterpret_cast<void**>(&link))))
    return false;
  const std::string programs = ShellStartMenuFolder();
  if (programs.empty()) {
    // From here on the link is owned by this method, so each way out has to release it.
    link->Release();
    return false;
  }
  const std::string folder = programs + "\\" + group;
  // The result is not needed here: if the folder is missing, saving the link fails and that
  // becomes the answer.
  create_folders(folder);
  report("[create_icon] path=%s", folder.c_str());
  const link_target split = split_target(target);
  link->SetDescription(name.c_str());
  link->SetPath(split.path.c_str());
  if (split.has_arguments) link->SetArguments(split.arguments.c_str());
  link->SetShowCmd(SW_SHOWNORMAL);
  const size_t cut = split.path.find_last_of("\\/");
  // The program's own folder becomes the working folder: "C:\fw\a.exe" gives "C:\fw". The
  // temporary text lives until the call returns.
  link->SetWorkingDirectory(cut == std::string::npos ? "" : split.path.substr(0, cut).c_str());
  const bool saved = save_link(link, folder + "\\" + name + ".lnk");
  link->Release();
  return saved;
}

std::string inst_system::ShellStartMenuFolder() {
  // NT-family systems have a programs folder common to all users; the others use the current
  // user's.
  return special_folder(context_.nt ? CSIDL_COMMON_PROGRAMS : CSIDL_PROGRAMS, context_.nt);
}

// The desktop shell's user owns the Start menu a person sees, which need
// not be the user this engine runs as.
std::string inst_system::ShellStartMenuFolderForUser() {
  DWORD process_id = 0;
  HWND tray = FindWindowA("Shell_TrayWnd", nullptr);
  // The window's process is the desktop shell, whose token stands for the user at the screen. The
  // process id stays 0 if the call fails.
  if (tray) GetWindowThreadProcessId(tray, &process_id);
  if (!tray || !process_id) {
    report("[find_explorer] error %d", tray ? 2 : 1);
    return special_folder(CSIDL_PROGRAMS, context_.nt);
  }
  report("[GET_TOKEN], using explorer PID=%d", static_cast<int>(process_id));
  HANDLE duplicate = nullptr;
  bool impersonating = false;
  HANDLE process = OpenProcess(PROCESS_ALL_ACCESS, FALSE, process_id);
  HANDLE token = nullptr;
  // The steps build on one another, and the first failure logs its number and skips the rest. The
  // handles start as null, so the cleanup below closes just those that were opened.
  if (!process || !OpenProcessToken(process, TOKEN_ALL_ACCESS, &token)) {
    report("[impersonalize] error %d/%08X", 2, static_cast<unsigned>(GetLastError()));
  } else if (!DuplicateTokenEx(token, TOKEN_ALL_ACCESS, nullptr, SecurityIdentification,
                               TokenPrimary, &duplicate)) {
    report("[impersonalize] error %d/%08X", 1, static_cast<unsigned>(GetLastError()));
    duplicate = nullptr;
  } else if (!ImpersonateLoggedOnUser(duplicate)) {
    report("[impersonalize] error %d/%08X", 3, static_cast<unsigned>(GetLastError()));
  } else {
    impersonating = true;
  }
  // Impersonation rests on the duplicate, so the original token and the process can be closed
  // before the lookup.
  if (token) CloseHandle(token);
  if (process) CloseHandle(process);
  const std::string folder = special_folder(CSIDL_PROGRAMS, context_.nt);
  // Without this the thread would carry on with the shell user's rights for the rest of the
  // script.
  if (impersonating) RevertToSelf();
  if (duplicate) CloseHandle(duplicate);
  return folder;
}
