// The security attributes of the help launcher's named objects.
#include "plugin_fw/help/security_attrib.h"

#include <new>

// Fills the inherited structure in place, so the object's own address can be passed to the Windows
// create calls.
security_attrib::security_attrib() : SECURITY_ATTRIBUTES{} {
  nLength = sizeof(SECURITY_ATTRIBUTES);
  lpSecurityDescriptor = nullptr;
  bInheritHandle = TRUE;
}

bool security_attrib::set_null_dacl() {
  auto made = std::unique_ptr<SECURITY_DESCRIPTOR>(new (std::nothrow) SECURITY_DESCRIPTOR{});
  if (!made || !InitializeSecurityDescriptor(made.get(), SECURITY_DESCRIPTOR_REVISION) ||
      !SetSecurityDescriptorDacl(made.get(), TRUE, nullptr, FALSE))
    return false;
  // Reached only when both calls succeeded, so a failure leaves the earlier descriptor and pointer
  // as they were.
  descriptor = std::move(made);
  lpSecurityDescriptor = descriptor.get();
  return true;
}
