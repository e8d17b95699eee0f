// The access lists of descriptors in their SDDL text form, for the record
// an object keeps of the descriptor it was made with (sync.cpp) and the
// test hook that reads it (HbObjectDacl).
#pragma once

#include <string>

#include "win/security.h"

namespace hb {

// OWNER RIGHTS (S-1-3-4): whoever owns the object.
constexpr DWORD kOwnerRightsRid = 4;

// "" when the descriptor has no access list; "D:NO_ACCESS_CONTROL" for a
// NULL one; else "D:" and one "(A;;rights;;;sid)" per entry.
std::string describe_descriptor(const void* descriptor);
std::string describe_dacl(const ACL* acl);
// The description an object of the handle was made with; false for a
// handle that names no such object.
bool object_dacl(HANDLE object, std::string& dacl);

}  // namespace hb
