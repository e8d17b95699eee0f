// Where "update.ini" lies, and making it private to the user.
#include <sddl.h>
#include <windows.h>

#include <afxwin.h>

#include "base/module_path.h"
#include "update/settings/registry_values.h"
#include "update/settings/settings_steps.h"

namespace {

// Decides which settings file a run uses and creates it with restricted access. The path comes
// from the registry, or from the module's folder, which is then recorded for later runs. Creation
// has to precede the first profile write, which would otherwise make the file with default
// permissions.
constexpr const char* kPathsKey = "Software\\Quellor\\Harbelt Firewall\\Paths";
constexpr const char* kFileName = "update.ini";

}  // namespace

std::string settings_file_path(CWinApp& application, int mode) {
  const std::string beside = module_folder(application.m_hInstance) + kFileName;
  // The /makeinfo run neither reads nor changes the recorded path.
  if (mode == 3) return beside;
  std::string stored;
  if (registry_text(HKEY_LOCAL_MACHINE, kPathsKey, kFileName, MAX_PATH, &stored) && !stored.empty())
    return stored;
  set_registry_text(HKEY_LOCAL_MACHINE, kPathsKey, kFileName, beside);
  return beside;
}

void create_private_file(const std::string& path) {
  // An existing file keeps its content and permissions.
  if (GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES) return;
  // The passwords in it are only scrambled: nobody else may read it.
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (!ConvertStringSecurityDescriptorToSecurityDescriptorA("D:(A;;GA;;;OW)(A;;GA;;;SY)",
                                                            SDDL_REVISION_1, &descriptor, nullptr))
    return;
  SECURITY_ATTRIBUTES attributes = {sizeof attributes, descriptor, FALSE};
  // CREATE_NEW fails if the file has appeared since the check, so its content is never truncated.
  HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, &attributes, CREATE_NEW,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
  // The conversion allocated the descriptor, and LocalFree is its matching release.
  LocalFree(descriptor);
}
