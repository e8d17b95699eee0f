// ConvertStringSecurityDescriptorToSecurityDescriptorA for the access lists
// named objects are given: "D:" with allowing entries, or no access control.
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <sddl.h>

#include "core/last_error.h"
#include "core/security.h"

namespace hb {
namespace {

// Turns SDDL text into a self-relative security descriptor in one LocalAlloc block, which the
// caller frees with LocalFree. The exported function strips white space, parse_dacl cuts out the
// bracketed entries, and parse_ace, parse_rights and parse_sid reduce each to a mask and SID bytes
// in an ace_text. The block is sized from those entries before InitializeAcl and
// AddAccessAllowedAce fill it in place. The out pointers are written last, so a refused string
// leaves them as they were.
struct ace_text {
  DWORD mask = 0;
  std::vector<BYTE> sid;
};

// Revision 1, the count, six authority bytes with the highest first (a small authority sits in
// byte 7), then 32-bit sub-authorities in host order. Two of them, as for BA, give 8 + 4 * 2 = 16
// bytes.
std::vector<BYTE> make_sid(BYTE authority, std::initializer_list<DWORD> subs) {
  std::vector<BYTE> sid(8 + 4 * subs.size());
  sid[0] = 1;
  sid[1] = static_cast<BYTE>(subs.size());
  sid[7] = authority;
  size_t at = 8;
  for (DWORD s : subs) {
    std::memcpy(sid.data() + at, &s, 4);
    at += 4;
  }
  return sid;
}

bool parse_sid(const std::string& t, std::vector<BYTE>& sid) {
  if (t == "WD") sid = make_sid(1, {SECURITY_WORLD_RID});
  else if (t == "SY") sid = make_sid(5, {SECURITY_LOCAL_SYSTEM_RID});
  else if (t == "BA") sid = make_sid(5, {SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS});
  else if (t == "OW") sid = make_sid(3, {kOwnerRightsRid});
  else return false;
  return true;
}

bool parse_rights(const std::string& t, DWORD& mask) {
  if (t.size() > 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X')) {
    char* end = nullptr;
    unsigned long v = std::strtoul(t.c_str() + 2, &end, 16);
    // Where unsigned long has 64 bits, 0x100000000 parses in full but would lose its top bit in a
    // DWORD.
    if (*end || v > 0xFFFFFFFFul) return false;
    mask = static_cast<DWORD>(v);
    return true;
  }
  // Two-letter codes are joined by OR, so GRGW asks for both; a bare 0x also lands here and fails
  // as an unknown pair.
  if (t.empty() || t.size() % 2) return false;
  mask = 0;
  for (size_t i = 0; i < t.size(); i += 2) {
    std::string r = t.substr(i, 2);
    if (r == "GA") mask |= GENERIC_ALL;
    else if (r == "GR") mask |= GENERIC_READ;
    else if (r == "GW") mask |= GENERIC_WRITE;
    else if (r == "GX") mask |= GENERIC_EXECUTE;
    else return false;
  }
  return true;
}

// "(A;;rights;;;sid)": six fields, only the allowing type without flags,
// object types or inheritance.
bool parse_ace(const std::string& body, ace_text& ace) {
  std::vector<std::string> f;
  size_t at = 0;
  for (;;) {
    size_t semi = body.find(';', at);
    // Empty fields are kept because position gives meaning: A;;GA;;;WD yields A, empty, GA, empty,
    // empty, WD.
    f.push_back(body.substr(at, semi == std::string::npos ? std::string::npos : semi - at));
    if (semi == std::string::npos) break;
    at = semi + 1;
  }
  return f.size() == 6 && f[0] == "A" && f[1].empty() && f[3].empty() && f[4].empty() &&
         parse_rights(f[2], ace.mask) && parse_sid(f[5], ace.sid);
}

bool parse_dacl(const std::string& text, bool& null_dacl, std::vector<ace_text>& aces) {
  if (text.compare(0, 2, "D:") != 0) return false;
  std::string rest = text.substr(2);
  // A bare D: is a present but empty list, which grants nobody anything; NO_ACCESS_CONTROL is a
  // NULL list, which restricts nobody.
  null_dacl = rest == "NO_ACCESS_CONTROL";
  if (null_dacl) return true;
  while (!rest.empty()) {
    if (rest[0] != '(') return false;
    size_t close = rest.find(')');
    if (close == std::string::npos) return false;
    ace_text ace;
    if (!parse_ace(rest.substr(1, close - 1), ace)) return false;
    aces.push_back(std::move(ace));
    rest.erase(0, close + 1);
  }
  return true;
}

}  // namespace
}  // namespace hb

using namespace hb;

BOOL WINAPI ConvertStringSecurityDescriptorToSecurityDescriptorA(LPCSTR StringSecurityDescriptor,
                                                                 DWORD StringSDRevision,
                                                                 PSECURITY_DESCRIPTOR* SecurityDescriptor,
                                                                 PULONG SecurityDescriptorSize) {
  if (!StringSecurityDescriptor || !SecurityDescriptor) return fail(ERROR_INVALID_PARAMETER, FALSE);
  if (StringSDRevision != SDDL_REVISION_1) return fail(ERROR_UNKNOWN_REVISION, FALSE);
  std::string text;
  for (const char* p = StringSecurityDescriptor; *p; ++p)
    if (!std::isspace(static_cast<unsigned char>(*p))) text += *p;
  bool null_dacl = false;
  std::vector<ace_text> aces;
  if (!parse_dacl(text, null_dacl, aces)) return fail(ERROR_INVALID_PARAMETER, FALSE);
  size_t acl_size = sizeof(ACL);
  // Header and mask take four bytes each, then the SID: the same sum AddAccessAllowedAce makes, so
  // each entry fits.
  for (auto& a : aces) acl_size += 8 + a.sid.size();
  if (acl_size > 0xFFFF) return fail(ERROR_INVALID_PARAMETER, FALSE);
  size_t total = sizeof(SECURITY_DESCRIPTOR_RELATIVE) + (null_dacl ? 0 : acl_size);
  auto* block = static_cast<BYTE*>(LocalAlloc(LMEM_FIXED | LMEM_ZEROINIT, total));
  if (!block) return fail(ERROR_NOT_ENOUGH_MEMORY, FALSE);
  auto* sd = reinterpret_cast<SECURITY_DESCRIPTOR_RELATIVE*>(block);
  sd->Revision = SECURITY_DESCRIPTOR_REVISION;
  // The present bit is set for a NULL list too; Dacl then keeps the zero from LMEM_ZEROINIT.
  sd->Control = SE_SELF_RELATIVE | SE_DACL_PRESENT;
  if (!null_dacl) {
    // An offset from the block's start, not a pointer, so the block can be copied whole.
    sd->Dacl = sizeof(SECURITY_DESCRIPTOR_RELATIVE);
    auto* acl = reinterpret_cast<PACL>(block + sd->Dacl);
    InitializeAcl(acl, static_cast<DWORD>(acl_size), ACL_REVISION);
    for (auto& a : aces) AddAccessAllowedAce(acl, ACL_REVISION, a.mask, a.sid.data());
  }
  *SecurityDescriptor = block;
  if (SecurityDescriptorSize) *SecurityDescriptorSize = static_cast<ULONG>(total);
  return TRUE;
}
