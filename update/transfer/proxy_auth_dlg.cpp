// The proxy authorisation prompt: the proxy's credentials in, kept on OK.
#include "update/transfer/proxy_auth_dlg.h"

#include <string>

#include "update/settings/engine_settings.h"
#include "update/settings/scrambler.h"
#include "update/settings/settings_steps.h"

namespace {

// Fills the prompt from the engine settings and, on OK, stores the edited values there first and
// then, when a settings file is known, in its Proxy section.
constexpr int kFieldLimit = 254;

// Takes at most 254 characters, the last byte of the buffer being kept for the terminator; an
// empty field gives an empty string.
std::string field_text(HWND dialog, int id) {
  char text[kFieldLimit + 1] = {};
  GetDlgItemTextA(dialog, id, text, sizeof text);
  return text;
}

}  // namespace

LRESULT proxy_auth_dlg::on_init_dialog() {
  run_opening_steps();
  SetDlgItemTextA(window, IDC_USER, settings().proxy_user.c_str());
  SetDlgItemTextA(window, IDC_PASSWORD, settings().proxy_password.c_str());
  return TRUE;
}

void proxy_auth_dlg::on_ok() {
  engine_settings& s = settings();
  s.proxy_user = field_text(window, IDC_USER);
  s.proxy_password = field_text(window, IDC_PASSWORD);
  s.proxy_authorization = true;
  const char* file = s.settings_path.c_str();
  // Without a settings path the credentials are kept in memory only.
  if (!s.settings_path.empty()) {
    create_private_file(s.settings_path);
    WritePrivateProfileStringA("Proxy", "ProxyAuthorization", "1", file);
    WritePrivateProfileStringA("Proxy", "ProxyUser", s.proxy_user.c_str(), file);
    // Never in the clear in the file.
    WritePrivateProfileStringA("Proxy", "ProxyPasswd", scramble_text(s.proxy_password).c_str(),
                               file);
  }
  end_dialog(1);
}
