// Security descriptors from their string form (SDDL), for the access lists
// that named objects are given: "D:" with allowing entries such as
// "(A;;GA;;;SY)", "(A;;GA;;;BA)", "(A;;0x100000;;;WD)", or
// "D:NO_ACCESS_CONTROL". Freed with LocalFree.
#pragma once

#include <windows.h>

#define SDDL_REVISION_1 1
typedef ULONG* PULONG;

WINBASEAPI BOOL WINAPI ConvertStringSecurityDescriptorToSecurityDescriptorA(LPCSTR StringSecurityDescriptor,
                                                                            DWORD StringSDRevision,
                                                                            PSECURITY_DESCRIPTOR* SecurityDescriptor,
                                                                            PULONG SecurityDescriptorSize);
