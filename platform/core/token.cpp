// Access tokens of the process and the privileges asked of them. There is
// one user here: a token changes nobody's identity and every privilege
// the system names is granted as asked.
#include <strings.h>

#include <cstring>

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

}  // namespace
}  // namespace hb

using namespace hb;

BOOL WINAPI OpenProcessToken(HANDLE ProcessHandle, DWORD DesiredAccess, PHANDLE TokenHandle) {
  if (!TokenHandle) return fail(ERROR_INVALID_PARAMETER, FALSE);
  *TokenHandle = nullptr;
  if (ProcessHandle != current_process_pseudo() && !handle_get(ProcessHandle))
    return fail(ERROR_INVALID_HANDLE, FALSE);
  auto token = std::make_shared<token_object>();
  token->access = DesiredAccess;
  HANDLE h = handle_add(token);
  if (!h) return fail(ERROR_NOT_ENOUGH_MEMORY, FALSE);
  *TokenHandle = h;
  return TRUE;
}

BOOL WINAPI LookupPrivilegeValueA(LPCSTR, LPCSTR lpName, PLUID lpLuid) {
  if (!lpName || !lpLuid) return fail(ERROR_INVALID_PARAMETER, FALSE);
  for (auto& p : kPrivileges)
    if (strcasecmp(p.name, lpName) == 0) {
      lpLuid->LowPart = p.value;
      lpLuid->HighPart = 0;
      return TRUE;
    }
  return fail(ERROR_NO_SUCH_PRIVILEGE, FALSE);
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
  // Success says it through the last error: every privilege was assigned.
  set_last_error(ERROR_SUCCESS);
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

BOOL HbThreadImpersonates(void) {
  return t_impersonating ? TRUE : FALSE;
}
