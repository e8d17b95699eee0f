// Access tokens of the process and the privileges asked of them. There is
// one user here: a token changes nobody's identity and every privilege
// the system names is granted as asked, unless a test took the user's
// right to it or to its own token away.
#include <strings.h>

#include <cstring>
#include <mutex>
#include <set>

#include <hb_testing.h>

#include "core/handles.h"
#include "win/security.h"

namespace hb {
namespace {

class token_object : public kobject {
 public:
  DWORD access = 0;
  TOKEN_TYPE type = TokenPrimary;
};

// Each thread's impersonation; the token itself is not needed after it.
thread_local bool t_impersonating = false;

struct privilege {
  const char* name;
  DWORD value;
};

// The platform's privilege numbers.
const privilege kPrivileges[] = {
    {"SeCreateTokenPrivilege", 2},    {"SeLockMemoryPrivilege", 4},   {"SeIncreaseQuotaPrivilege", 5},
    {"SeTcbPrivilege", 7},            {"SeSecurityPrivilege", 8},     {"SeTakeOwnershipPrivilege", 9},
    {"SeLoadDriverPrivilege", 10},    {"SeSystemtimePrivilege", 12},  {"SeBackupPrivilege", 17},
    {"SeRestorePrivilege", 18},       {"SeShutdownPrivilege", 19},    {"SeDebugPrivilege", 20},
    {"SeChangeNotifyPrivilege", 23},  {"SeRemoteShutdownPrivilege", 24}, {"SeImpersonatePrivilege", 29},
};

// What the user may do, as a test set it.
struct user_rights {
  std::mutex m;
  DWORD own_token_access = TOKEN_ALL_ACCESS;
  std::set<DWORD> not_held;  // privilege numbers
};
user_rights& rights() {
  static auto* r = new user_rights;
  return *r;
}

const privilege* find_privilege(const char* name) {
  for (auto& p : kPrivileges)
    if (strcasecmp(p.name, name) == 0) return &p;
  return nullptr;
}

// Whether every privilege the new state enables is one the user holds.
bool all_held(const TOKEN_PRIVILEGES& state) {
  std::lock_guard<std::mutex> g(rights().m);
  for (DWORD i = 0; i < state.PrivilegeCount; ++i) {
    const LUID_AND_ATTRIBUTES& p = state.Privileges[i];
    if ((p.Attributes & SE_PRIVILEGE_ENABLED) && p.Luid.HighPart == 0 &&
        rights().not_held.count(p.Luid.LowPart))
      return false;
  }
  return true;
}

}  // namespace
}  // namespace hb

using namespace hb;

BOOL WINAPI OpenProcessToken(HANDLE ProcessHandle, DWORD DesiredAccess, PHANDLE TokenHandle) {
  if (!TokenHandle) return fail(ERROR_INVALID_PARAMETER, FALSE);
  *TokenHandle = nullptr;
  if (ProcessHandle != current_process_pseudo() && !handle_get(ProcessHandle))
    return fail(ERROR_INVALID_HANDLE, FALSE);
  {
    std::lock_guard<std::mutex> g(rights().m);
    if (DesiredAccess & ~rights().own_token_access) return fail(ERROR_ACCESS_DENIED, FALSE);
  }
  auto token = std::make_shared<token_object>();
  token->access = DesiredAccess;
  HANDLE h = handle_add(token);
  if (!h) return fail(ERROR_NOT_ENOUGH_MEMORY, FALSE);
  *TokenHandle = h;
  return TRUE;
}

BOOL WINAPI LookupPrivilegeValueA(LPCSTR, LPCSTR lpName, PLUID lpLuid) {
  if (!lpName || !lpLuid) return fail(ERROR_INVALID_PARAMETER, FALSE);
  const privilege* p = find_privilege(lpName);
  if (!p) return fail(ERROR_NO_SUCH_PRIVILEGE, FALSE);
  lpLuid->LowPart = p->value;
  lpLuid->HighPart = 0;
  return TRUE;
}

BOOL WINAPI AdjustTokenPrivileges(HANDLE TokenHandle, BOOL DisableAllPrivileges, PTOKEN_PRIVILEGES NewState,
                                  DWORD BufferLength, PTOKEN_PRIVILEGES PreviousState, PDWORD ReturnLength) {
  auto token = handle_get_as<token_object>(TokenHandle);
  if (!token) return fail(ERROR_INVALID_HANDLE, FALSE);
  if (!(token->access & TOKEN_ADJUST_PRIVILEGES)) return fail(ERROR_ACCESS_DENIED, FALSE);
  if (!DisableAllPrivileges && !NewState) return fail(ERROR_INVALID_PARAMETER, FALSE);
  // Nothing was enabled before: the previous state lists no privilege.
  if (PreviousState) {
    if (BufferLength < sizeof(DWORD)) {
      if (ReturnLength) *ReturnLength = sizeof(DWORD);
      return fail(ERROR_INSUFFICIENT_BUFFER, FALSE);
    }
    PreviousState->PrivilegeCount = 0;
  }
  if (ReturnLength) *ReturnLength = PreviousState ? sizeof(DWORD) : 0;
  // Success says through the last error whether every privilege was
  // assigned; one the user does not hold stays disabled.
  set_last_error(DisableAllPrivileges || all_held(*NewState) ? ERROR_SUCCESS : ERROR_NOT_ALL_ASSIGNED);
  return TRUE;
}

BOOL WINAPI DuplicateTokenEx(HANDLE hExistingToken, DWORD dwDesiredAccess, LPSECURITY_ATTRIBUTES,
                             SECURITY_IMPERSONATION_LEVEL ImpersonationLevel, TOKEN_TYPE TokenType,
                             PHANDLE phNewToken) {
  if (!phNewToken) return fail(ERROR_INVALID_PARAMETER, FALSE);
  *phNewToken = nullptr;
  auto source = handle_get_as<token_object>(hExistingToken);
  if (!source) return fail(ERROR_INVALID_HANDLE, FALSE);
  if (!(source->access & TOKEN_DUPLICATE)) return fail(ERROR_ACCESS_DENIED, FALSE);
  if ((TokenType != TokenPrimary && TokenType != TokenImpersonation) ||
      ImpersonationLevel < SecurityAnonymous || ImpersonationLevel > SecurityDelegation)
    return fail(ERROR_INVALID_PARAMETER, FALSE);
  auto token = std::make_shared<token_object>();
  // MAXIMUM_ALLOWED, 0 and the rest alike give the source's rights.
  token->access = dwDesiredAccess & TOKEN_ALL_ACCESS ? dwDesiredAccess & TOKEN_ALL_ACCESS : source->access;
  token->type = TokenType;
  HANDLE h = handle_add(token);
  if (!h) return fail(ERROR_NOT_ENOUGH_MEMORY, FALSE);
  *phNewToken = h;
  return TRUE;
}

BOOL WINAPI ImpersonateLoggedOnUser(HANDLE hToken) {
  auto token = handle_get_as<token_object>(hToken);
  if (!token) return fail(ERROR_INVALID_HANDLE, FALSE);
  const DWORD needed = TOKEN_QUERY | (token->type == TokenPrimary ? TOKEN_DUPLICATE : TOKEN_IMPERSONATE);
  if ((token->access & needed) != needed) return fail(ERROR_ACCESS_DENIED, FALSE);
  t_impersonating = true;
  return TRUE;
}

BOOL WINAPI RevertToSelf(void) {
  t_impersonating = false;
  return TRUE;
}

void HbSetOwnTokenAccess(DWORD access) {
  std::lock_guard<std::mutex> g(rights().m);
  rights().own_token_access = access;
}

BOOL HbSetPrivilegeHeld(LPCSTR name, BOOL held) {
  const privilege* p = name ? find_privilege(name) : nullptr;
  if (!p) return FALSE;
  std::lock_guard<std::mutex> g(rights().m);
  if (held)
    rights().not_held.erase(p->value);
  else
    rights().not_held.insert(p->value);
  return TRUE;
}

BOOL HbThreadImpersonates(void) {
  return t_impersonating ? TRUE : FALSE;
}
