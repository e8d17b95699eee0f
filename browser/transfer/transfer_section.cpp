// The channel's section and mutex: created with their access lists, opened
// with the rights the channel needs.
#include "transfer_section.h"

#include <sddl.h>

namespace {

// A descriptor from its string form, freed with its owner.
class descriptor {
 public:
  // The conversion allocates the descriptor, which the destructor frees with LocalFree; a failed
  // conversion leaves null for valid() to report.
  explicit descriptor(const char* text) {
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorA(text, SDDL_REVISION_1, &sd_, nullptr))
      sd_ = nullptr;
  }
  ~descriptor() {
    if (sd_) LocalFree(sd_);
  }
  // A copy would free the same descriptor twice.
  descriptor(const descriptor&) = delete;
  descriptor& operator=(const descriptor&) = delete;
  bool valid() const { return sd_ != nullptr; }
  // The result only borrows the descriptor, so this object must outlive the create call that uses
  // it.
  SECURITY_ATTRIBUTES attributes() const {
    return SECURITY_ATTRIBUTES{sizeof(SECURITY_ATTRIBUTES), sd_, FALSE};
  }

 private:
  PSECURITY_DESCRIPTOR sd_ = nullptr;
};

bool create_new(shared_section& section, const char* name, const char* mutex_name) {
  descriptor mutex_access(transfer_mutex_access), section_access(transfer_section_access);
  // Checked before anything is created: with a null descriptor the objects would get default
  // access instead of the lists.
  if (!mutex_access.valid() || !section_access.valid()) return false;
  SECURITY_ATTRIBUTES mutex_sa = mutex_access.attributes();
  section.mutex = CreateMutexA(&mutex_sa, FALSE, mutex_name);
  // For a name already in use CreateMutexA hands back the existing object, which keeps its
  // creator's access list. GetLastError must be read before another call changes it.
  if (!section.mutex || GetLastError() == ERROR_ALREADY_EXISTS) return false;
  SECURITY_ATTRIBUTES section_sa = section_access.attributes();
  section.mapping = CreateFileMappingA(INVALID_HANDLE_VALUE, &section_sa, PAGE_READWRITE, 0,
                                       transfer_section_size, name);
  if (!section.mapping || GetLastError() == ERROR_ALREADY_EXISTS) return false;
  section.view = MapViewOfFile(section.mapping, FILE_MAP_ALL_ACCESS, 0, 0, transfer_section_size);
  if (!section.view) return false;
  section.size = transfer_section_size;
  return true;
}

}  // namespace

bool create_transfer_section(shared_section& section, const char* name) {
  section.close();
  char mutex_name[256];
  if (!make_mutex_name(name, mutex_name, sizeof mutex_name)) return false;
  // Opened only to learn whether the mutex exists. If it exists but refuses full access,
  // create_new fails on it and the path below opens the existing objects.
  HANDLE existing = OpenMutexA(MUTEX_ALL_ACCESS, FALSE, mutex_name);
  if (!existing && create_new(section, name, mutex_name)) return true;
  if (existing) CloseHandle(existing);
  return section.open(name, transfer_section_size, false);
}

bool open_transfer_section(shared_section& section, const char* name) {
  section.close();
  char mutex_name[256];
  if (!make_mutex_name(name, mutex_name, sizeof mutex_name)) return false;
  // These two rights are the 0x100001 that the mutex's access list grants to every account; asking
  // for more would fail for an ordinary one.
  section.mutex = OpenMutexA(SYNCHRONIZE | MUTEX_MODIFY_STATE, FALSE, mutex_name);
  if (!section.mutex) return false;
  section.mapping = OpenFileMappingA(FILE_MAP_READ | FILE_MAP_WRITE, FALSE, name);
  if (!section.mapping) return false;
  section.view = MapViewOfFile(section.mapping, FILE_MAP_WRITE, 0, 0, transfer_section_size);
  if (!section.view) return false;
  // Set last, so the size is filled in only once there is a view.
  section.size = transfer_section_size;
  return true;
}
