// The logged-on user's identity taken for a file operation and given back on every path.
#include "user_identity.h"

#include <cstdint>
#include <cstring>

#include "base/trace_log.h"
#include "interfaces/harbelt_core.h"

namespace {

// Takes the user's token from the host, duplicates it and lets the calling thread act under the
// copy while the object lives; a failure ends the attempt, and the destructor undoes only the
// steps that succeeded.
void trace_failure(int code) {
  trace_log::write(nullptr, "[impersonalize] error %d/%08X", code, static_cast<unsigned>(GetLastError()));
}

}  // namespace

user_identity::user_identity(harbelt_core* host) {
  if (!host) return;
  uint32_t value = 0;
  host->query(host_query::user_token, nullptr, 0, &value, sizeof value);
  if (!value) return;
  HANDLE token = reinterpret_cast<HANDLE>(static_cast<uintptr_t>(value));
  const BOOL copied =
      DuplicateTokenEx(token, TOKEN_ALL_ACCESS, nullptr, SecurityIdentification, TokenPrimary, &duplicate);
  // The host's handle is owned here and is closed whether or not the copy worked.
  CloseHandle(token);
  if (!copied) {
    trace_failure(1);
    duplicate = nullptr;
    return;
  }
  if (!duplicate) {
    trace_failure(2);
    return;
  }
  impersonating = ImpersonateLoggedOnUser(duplicate) != FALSE;
  if (!impersonating) trace_failure(3);
}

user_identity::~user_identity() {
  // This acts on the calling thread, so the object must be destroyed on the thread that made it.
  if (impersonating) RevertToSelf();
  if (duplicate) CloseHandle(duplicate);
}
