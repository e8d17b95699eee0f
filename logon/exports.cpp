// The four exports Winlogon calls, each traced first.
#include "base/trace_log.h"
#include "interfaces/winlogon_notify.h"
#include "logon_state.h"

// Turns Winlogon's notices into the state of one shared event: shell activation resets it, and the
// log-off query and Windows exit set it. Without an event those three are only traced. Log-off
// itself starts the firewall service.
HB_EXPORT VOID WINAPI on_activate_user_shell(PWLX_NOTIFICATION_INFO) {
  trace_log::write(gina_log_path(), "on_activate_user_shell");
  if (HANDLE event = gina_event()) ResetEvent(event);
}

HB_EXPORT VOID WINAPI on_is_logoff_ok(PWLX_NOTIFICATION_INFO) {
  trace_log::write(gina_log_path(), "on_is_logoff_ok");
  if (HANDLE event = gina_event()) SetEvent(event);
}

HB_EXPORT VOID WINAPI on_exit_windows(PWLX_NOTIFICATION_INFO) {
  trace_log::write(gina_log_path(), "on_exit_windows");
  if (HANDLE event = gina_event()) SetEvent(event);
}

HB_EXPORT VOID WINAPI on_logoff(PWLX_NOTIFICATION_INFO) {
  start_firewall_service();
}
