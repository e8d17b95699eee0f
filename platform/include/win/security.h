// Security descriptors as the system builds them for the security
// attributes of named objects. The layer keeps every named object private
// to the user whatever a descriptor says, so it reads none back.
#pragma once

#include "win/types.h"

#define SECURITY_DESCRIPTOR_REVISION 1
// The platform's minimum, the size of its 32-bit descriptor: the layer
// writes no byte beyond it, so a descriptor of that size is enough here.
#define SECURITY_DESCRIPTOR_MIN_LENGTH 20
#define SE_DACL_PRESENT 0x0004
#define SE_DACL_DEFAULTED 0x0008

typedef PVOID PSID;
typedef struct _ACL {
  BYTE AclRevision;
  BYTE Sbz1;
  WORD AclSize;
  WORD AceCount;
  WORD Sbz2;
} ACL, *PACL;
typedef WORD SECURITY_DESCRIPTOR_CONTROL;
typedef struct _SECURITY_DESCRIPTOR {
  BYTE Revision;
  BYTE Sbz1;
  SECURITY_DESCRIPTOR_CONTROL Control;
  PSID Owner;
  PSID Group;
  PACL Sacl;
  PACL Dacl;
} SECURITY_DESCRIPTOR, *PISECURITY_DESCRIPTOR;
typedef PVOID PSECURITY_DESCRIPTOR;

// Starts an empty descriptor (revision 1 only).
WINBASEAPI BOOL WINAPI InitializeSecurityDescriptor(PSECURITY_DESCRIPTOR pSecurityDescriptor, DWORD dwRevision);
// Marks the access list as present (a NULL list is "everyone") and
// defaulted; objects made with it still stay private to the user.
WINBASEAPI BOOL WINAPI SetSecurityDescriptorDacl(PSECURITY_DESCRIPTOR pSecurityDescriptor, BOOL bDaclPresent,
                                                 PACL pDacl, BOOL bDaclDefaulted);
