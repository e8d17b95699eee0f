// Security descriptors, access lists and well-known SIDs. Named objects stay
// private to the user whatever they say; the lists are kept so that what an
// object was made with can be told (core/security.h).
#include "core/security.h"

#include <hb_testing.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/last_error.h"
#include "win/kernel.h"

namespace hb {
namespace {

// Builds and reads SIDs, access lists and descriptors in their binary layout, and renders lists as
// SDDL text. SID fields and access entries are reached by byte offsets, with sid_length giving the
// size of a SID. A list must pass through InitializeAcl before AddAccessAllowedAce appends to it;
// describe_dacl walks the same entries back into text. Descriptors hold their list as a pointer
// or, when self-relative, as an offset, so the code that reads one tests SE_SELF_RELATIVE first.
constexpr DWORD kSidHeader = 8;
// The format's own limit; the longest SID is therefore 8 + 4 * 15 = 68 bytes.
constexpr BYTE kMaxSubAuthorities = 15;

// Takes the count byte at its word, so callers first check the SID with valid_sid or, as sid_text
// does, against the room they have.
DWORD sid_length(const BYTE* sid) { return kSidHeader + 4u * sid[1]; }

// Looks at the first two bytes alone; whether the memory behind them holds the whole SID is up to
// the caller.
bool valid_sid(const void* p) {
  auto* sid = static_cast<const BYTE*>(p);
  return sid && sid[0] == 1 && sid[1] <= kMaxSubAuthorities;
}

DWORD sub_authority(const BYTE* sid, int i) {
  DWORD v;
  std::memcpy(&v, sid + kSidHeader + 4 * i, 4);
  return v;
}

// The SDDL name of a well-known SID, else its "S-1-..." form.
std::string sid_text(const BYTE* sid, size_t room) {
  // The first test must come first: the count byte that sid_length reads is there only if the
  // header fits.
  if (room < kSidHeader || room < sid_length(sid)) return "?";
  uint64_t authority = 0;
  // The authority is stored highest byte first, unlike the sub-authorities: 0 0 0 0 0 5 reads as
  // 5.
  for (int i = 2; i < 8; ++i) authority = authority << 8 | sid[i];
  if (authority == 1 && sid[1] == 1 && sub_authority(sid, 0) == SECURITY_WORLD_RID) return "WD";
  if (authority == 5 && sid[1] == 1 && sub_authority(sid, 0) == SECURITY_LOCAL_SYSTEM_RID) return "SY";
  if (authority == 3 && sid[1] == 1 && sub_authority(sid, 0) == kOwnerRightsRid) return "OW";
  if (authority == 5 && sid[1] == 2 && sub_authority(sid, 0) == SECURITY_BUILTIN_DOMAIN_RID &&
      sub_authority(sid, 1) == DOMAIN_ALIAS_RID_ADMINS)
    return "BA";
  // For example S-1-5-32-545, from authority 5 with sub-authorities 32 and 545. parse_sid in
  // sddl.cpp takes only the two-letter names, not this form.
  std::string out = "S-1-" + std::to_string(authority);
  for (int i = 0; i < sid[1]; ++i) out += "-" + std::to_string(sub_authority(sid, i));
  return out;
}

std::string rights_text(DWORD mask) {
  struct named {
    DWORD mask;
    const char* name;
  } const kNames[] = {{GENERIC_ALL, "GA"}, {GENERIC_READ, "GR"}, {GENERIC_WRITE, "GW"}, {GENERIC_EXECUTE, "GX"}};
  // Only a mask equal to one generic right gets a name. Read and write together print as
  // 0xc0000000, which parse_rights can read back.
  for (auto& n : kNames)
    if (mask == n.mask) return n.name;
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%x", mask);
  return buf;
}

}  // namespace

std::string describe_dacl(const ACL* acl) {
  if (!acl) return "D:NO_ACCESS_CONTROL";
  std::string out = "D:";
  auto* bytes = reinterpret_cast<const BYTE*>(acl);
  size_t size = acl->AclSize, at = sizeof(ACL);
  for (WORD i = 0; i < acl->AceCount; ++i) {
    if (at + sizeof(ACE_HEADER) > size) return out + "(damaged)";
    ACE_HEADER h;
    std::memcpy(&h, bytes + at, sizeof h);
    // Eight bytes cover the header and the mask read below. The size also moves the walk on, so a
    // zero would describe the same entry again.
    if (h.AceSize < 8 || at + h.AceSize > size) return out + "(damaged)";
    DWORD mask;
    std::memcpy(&mask, bytes + at + 4, 4);
    // Another type may keep its SID at a different offset, so its SID is not read and shows as a
    // question mark.
    std::string sid = h.AceType == ACCESS_ALLOWED_ACE_TYPE ? sid_text(bytes + at + 8, h.AceSize - 8u) : "?";
    out += std::string("(") + (h.AceType == ACCESS_ALLOWED_ACE_TYPE ? "A" : "?") + ";;" + rights_text(mask) + ";;;" +
           sid + ")";
    at += h.AceSize;
  }
  return out;
}

std::string describe_descriptor(const void* descriptor) {
  auto* sd = static_cast<const SECURITY_DESCRIPTOR*>(descriptor);
  // Revision and Control sit at the same place in both layouts, so they can be read before it is
  // known which one this is.
  if (!sd || sd->Revision != SECURITY_DESCRIPTOR_REVISION || !(sd->Control & SE_DACL_PRESENT)) return "";
  if (sd->Control & SE_SELF_RELATIVE) {
    auto* rel = static_cast<const SECURITY_DESCRIPTOR_RELATIVE*>(descriptor);
    // Offset 0 stands for a NULL list, since the descriptor's own header lies there.
    return describe_dacl(rel->Dacl ? reinterpret_cast<const ACL*>(static_cast<const BYTE*>(descriptor) + rel->Dacl)
                                   : nullptr);
  }
  return describe_dacl(sd->Dacl);
}

}  // namespace hb

using namespace hb;

BOOL WINAPI InitializeSecurityDescriptor(PSECURITY_DESCRIPTOR pSecurityDescriptor, DWORD dwRevision) {
  if (!pSecurityDescriptor) return fail(ERROR_INVALID_PARAMETER, FALSE);
  if (dwRevision != SECURITY_DESCRIPTOR_REVISION) return fail(ERROR_UNKNOWN_REVISION, FALSE);
  // Zero also clears Control, which makes the descriptor an absolute one without a list.
  std::memset(pSecurityDescriptor, 0, SECURITY_DESCRIPTOR_MIN_LENGTH);
  static_cast<SECURITY_DESCRIPTOR*>(pSecurityDescriptor)->Revision = SECURITY_DESCRIPTOR_REVISION;
  return TRUE;
}

BOOL WINAPI SetSecurityDescriptorDacl(PSECURITY_DESCRIPTOR pSecurityDescriptor, BOOL bDaclPresent, PACL pDacl,
                                      BOOL bDaclDefaulted) {
  auto* sd = static_cast<SECURITY_DESCRIPTOR*>(pSecurityDescriptor);
  if (!sd) return fail(ERROR_INVALID_PARAMETER, FALSE);
  if (sd->Revision != SECURITY_DESCRIPTOR_REVISION) return fail(ERROR_UNKNOWN_REVISION, FALSE);
  // The self-relative layout has a 32-bit offset where this call would store a pointer.
  if (sd->Control & SE_SELF_RELATIVE) return fail(ERROR_INVALID_SECURITY_DESCR, FALSE);
  // Both bits are cleared first so that a second call leaves nothing of the earlier one; defaulted
  // counts only along with present.
  SECURITY_DESCRIPTOR_CONTROL control = sd->Control & ~(SE_DACL_PRESENT | SE_DACL_DEFAULTED);
  if (bDaclPresent) control |= SE_DACL_PRESENT;
  if (bDaclPresent && bDaclDefaulted) control |= SE_DACL_DEFAULTED;
  sd->Control = control;
  // The pointer is kept and the list is not copied, so the list must live as long as the
  // descriptor is used.
  sd->Dacl = bDaclPresent ? pDacl : nullptr;
  return TRUE;
}

BOOL WINAPI GetSecurityDescriptorDacl(PSECURITY_DESCRIPTOR pSecurityDescriptor, LPBOOL lpbDaclPresent, PACL* pDacl,
                                      LPBOOL lpbDaclDefaulted) {
  auto* sd = static_cast<SECURITY_DESCRIPTOR*>(pSecurityDescriptor);
  if (!sd || !lpbDaclPresent || !pDacl || !lpbDaclDefaulted) return fail(ERROR_INVALID_PARAMETER, FALSE);
  if (sd->Revision != SECURITY_DESCRIPTOR_REVISION) return fail(ERROR_UNKNOWN_REVISION, FALSE);
  *lpbDaclPresent = (sd->Control & SE_DACL_PRESENT) != 0;
  *lpbDaclDefaulted = (sd->Control & SE_DACL_DEFAULTED) != 0;
  // Either way the caller gets a pointer to the list in use, not a copy to free.
  if (sd->Control & SE_SELF_RELATIVE) {
    auto* rel = static_cast<SECURITY_DESCRIPTOR_RELATIVE*>(pSecurityDescriptor);
    *pDacl = rel->Dacl ? reinterpret_cast<PACL>(static_cast<BYTE*>(pSecurityDescriptor) + rel->Dacl) : nullptr;
  } else {
    *pDacl = sd->Dacl;
  }
  return TRUE;
}

BOOL WINAPI InitializeAcl(PACL pAcl, DWORD nAclLength, DWORD dwAclRevision) {
  if (!pAcl || nAclLength < sizeof(ACL) || nAclLength > 0xFFFF) return fail(ERROR_INSUFFICIENT_BUFFER, FALSE);
  if (dwAclRevision != ACL_REVISION) return fail(ERROR_INVALID_PARAMETER, FALSE);
  std::memset(pAcl, 0, sizeof(ACL));
  pAcl->AclRevision = ACL_REVISION;
  // Rounded down to a multiple of four: a length of 30 leaves 28 usable bytes.
  pAcl->AclSize = static_cast<WORD>(nAclLength & ~3u);
  return TRUE;
}

BOOL WINAPI AddAccessAllowedAce(PACL pAcl, DWORD dwAceRevision, DWORD AccessMask, PSID pSid) {
  if (!pAcl || pAcl->AclRevision != ACL_REVISION || dwAceRevision != ACL_REVISION)
    return fail(ERROR_INVALID_ACL, FALSE);
  if (!valid_sid(pSid)) return fail(ERROR_INVALID_SID, FALSE);
  auto* bytes = reinterpret_cast<BYTE*>(pAcl);
  size_t end = sizeof(ACL);
  // The list does not record where its free space starts, so the entries are walked to find it.
  for (WORD i = 0; i < pAcl->AceCount; ++i) {
    if (end + sizeof(ACE_HEADER) > pAcl->AclSize) return fail(ERROR_INVALID_ACL, FALSE);
    ACE_HEADER h;
    std::memcpy(&h, bytes + end, sizeof h);
    if (h.AceSize < 8) return fail(ERROR_INVALID_ACL, FALSE);
    end += h.AceSize;
  }
  DWORD sid_size = sid_length(static_cast<BYTE*>(pSid));
  DWORD ace_size = 8 + sid_size;
  // This also stops an end that the last entry's size has carried past the list. A WD entry takes
  // 8 + 12 = 20 bytes, so a 28-byte list with an 8-byte header holds exactly one.
  if (end + ace_size > pAcl->AclSize) return fail(ERROR_ALLOTTED_SPACE_EXCEEDED, FALSE);
  ACE_HEADER h{ACCESS_ALLOWED_ACE_TYPE, 0, static_cast<WORD>(ace_size)};
  std::memcpy(bytes + end, &h, sizeof h);
  std::memcpy(bytes + end + 4, &AccessMask, 4);
  std::memcpy(bytes + end + 8, pSid, sid_size);
  // Counted last: the failing returns above leave the list unchanged.
  ++pAcl->AceCount;
  return TRUE;
}

BOOL WINAPI AllocateAndInitializeSid(PSID_IDENTIFIER_AUTHORITY pIdentifierAuthority, BYTE nSubAuthorityCount,
                                     DWORD s0, DWORD s1, DWORD s2, DWORD s3, DWORD s4, DWORD s5, DWORD s6, DWORD s7,
                                     PSID* pSid) {
  // Eight is the number of sub-authority parameters, below the 15 that a SID may hold.
  if (!pIdentifierAuthority || !pSid || nSubAuthorityCount > 8) return fail(ERROR_INVALID_PARAMETER, FALSE);
  // Comes from calloc, so it must go back through FreeSid, which calls free.
  auto* sid = static_cast<BYTE*>(std::calloc(1, kSidHeader + 4u * nSubAuthorityCount));
  if (!sid) return fail(ERROR_NOT_ENOUGH_MEMORY, FALSE);
  sid[0] = 1;
  sid[1] = nSubAuthorityCount;
  std::memcpy(sid + 2, pIdentifierAuthority->Value, 6);
  const DWORD subs[8] = {s0, s1, s2, s3, s4, s5, s6, s7};
  // Values beyond the count are ignored.
  std::memcpy(sid + kSidHeader, subs, 4u * nSubAuthorityCount);
  *pSid = sid;
  return TRUE;
}

PVOID WINAPI FreeSid(PSID pSid) {
  std::free(pSid);
  return nullptr;
}

// An invalid SID gives 0, and the last error is left alone.
DWORD WINAPI GetLengthSid(PSID pSid) { return valid_sid(pSid) ? sid_length(static_cast<BYTE*>(pSid)) : 0; }

BOOL WINAPI IsValidSid(PSID pSid) { return valid_sid(pSid); }

BOOL HbObjectDacl(HANDLE object, LPSTR buffer, DWORD size) {
  std::string dacl;
  if (!object_dacl(object, dacl)) return fail(ERROR_INVALID_HANDLE, FALSE);
  // The text needs room for its terminator: 10 characters take a size of at least 11.
  if (!buffer || size <= dacl.size()) return fail(ERROR_INSUFFICIENT_BUFFER, FALSE);
  std::memcpy(buffer, dacl.c_str(), dacl.size() + 1);
  return TRUE;
}
