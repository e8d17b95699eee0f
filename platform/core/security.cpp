// Security descriptors: the fields the system sets, within the platform's
// minimum size. Named objects stay private to the user whatever they say.
#include <cstring>

#include "core/last_error.h"
#include "win/security.h"

using namespace hb;

BOOL WINAPI InitializeSecurityDescriptor(PSECURITY_DESCRIPTOR pSecurityDescriptor, DWORD dwRevision) {
  if (!pSecurityDescriptor) return fail(ERROR_INVALID_PARAMETER, FALSE);
  if (dwRevision != SECURITY_DESCRIPTOR_REVISION) return fail(ERROR_UNKNOWN_REVISION, FALSE);
  // The system's 32-bit code gives a descriptor of the minimum size, which
  // is smaller than this form's record: nothing beyond it is written.
  std::memset(pSecurityDescriptor, 0, SECURITY_DESCRIPTOR_MIN_LENGTH);
  static_cast<SECURITY_DESCRIPTOR*>(pSecurityDescriptor)->Revision = SECURITY_DESCRIPTOR_REVISION;
  return TRUE;
}

BOOL WINAPI SetSecurityDescriptorDacl(PSECURITY_DESCRIPTOR pSecurityDescriptor, BOOL bDaclPresent, PACL,
                                      BOOL bDaclDefaulted) {
  auto* sd = static_cast<SECURITY_DESCRIPTOR*>(pSecurityDescriptor);
  if (!sd) return fail(ERROR_INVALID_PARAMETER, FALSE);
  if (sd->Revision != SECURITY_DESCRIPTOR_REVISION) return fail(ERROR_UNKNOWN_REVISION, FALSE);
  // The list itself is not kept (it would lie beyond the minimum size, and
  // the layer reads none): only whether one is present.
  SECURITY_DESCRIPTOR_CONTROL control = sd->Control & ~(SE_DACL_PRESENT | SE_DACL_DEFAULTED);
  if (bDaclPresent) control |= SE_DACL_PRESENT;
  if (bDaclPresent && bDaclDefaulted) control |= SE_DACL_DEFAULTED;
  sd->Control = control;
  return TRUE;
}
