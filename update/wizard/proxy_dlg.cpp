// CProxyDlg: the proxy page's enabled states, its checks and the proxy
// settings it writes. The password is never traced.
#include "update/wizard/proxy_dlg.h"

#include <cerrno>
#include <cstdlib>

#include "plugin_fw/mfc/help_join.h"
#include "update/settings/engine_settings.h"
#include "update/settings/scrambler.h"
#include "update/settings/settings_steps.h"
#include "update/transfer/internet_session.h"
#include "update/wizard/wizard_ids.h"

namespace {

// Edits the proxy settings through three exclusive choices: detected, given by the user, or none.
// The constructor copies the settings into the page's members and OnInitDialog shows them.
// validate runs when the page loses activation or the sheet asks, and is what moves the server and
// port boxes into the members. OnOK relies on that: it takes server and port from the members,
// reads the credentials from their boxes, updates the shared settings and then writes them to the
// settings file.
constexpr int kServerLimit = 99;
constexpr int kDefaultPort = 8080;

std::string item_text(const CWnd& page, int id) {
  CString text;
  page.GetDlgItemText(id, text);
  return static_cast<const char*>(text);
}

// A decimal number with nothing after it; false otherwise.
bool parse_port(const std::string& text, long* value) {
  // Returns before value is written, so the caller's own initial number stays.
  if (text.empty()) return false;
  // strtol reports overflow only through errno and never clears it, so an old error would spoil a
  // good number. "8080" passes; "80a" fails because end stops at the "a".
  errno = 0;
  char* end = nullptr;
  *value = std::strtol(text.c_str(), &end, 10);
  return errno == 0 && end && *end == '\0';
}

}  // namespace

IMPLEMENT_DYNAMIC(CProxyDlg, CPropertyPage)

BEGIN_MESSAGE_MAP(CProxyDlg, CPropertyPage)
ON_BN_CLICKED(IDC_NO_PROXY, OnChoice)
ON_BN_CLICKED(IDC_USE_PROXY, OnChoice)
ON_BN_CLICKED(IDC_AUTO_PROXY, OnChoice)
ON_BN_CLICKED(IDC_PROXY_AUTH, OnChoice)
ON_CONTROL(EN_CHANGE, IDC_PROXY_SERVER, OnServerChange)
ON_MESSAGE(WM_HB_PAGE_QUERY_OK, OnQueryOk)
END_MESSAGE_MAP()

CProxyDlg::CProxyDlg() : CPropertyPage(IDD_PROXY) {
  const engine_settings& s = settings();
  server = s.proxy_server;
  port = s.proxy_port;
  user_name = s.proxy_user;
  password = s.proxy_password;
}

BOOL CProxyDlg::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  const engine_settings& s = settings();
  // Automatic is tested first because OnOK also sets use_proxy when detection finds a proxy; with
  // both flags set, the choice shown must still be automatic.
  const int choice = s.auto_proxy ? IDC_AUTO_PROXY : s.use_proxy ? IDC_USE_PROXY : IDC_NO_PROXY;
  for (int id : {IDC_AUTO_PROXY, IDC_USE_PROXY, IDC_NO_PROXY})
    CheckDlgButton(id, id == choice ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(IDC_PROXY_AUTH, s.proxy_authorization ? BST_CHECKED : BST_UNCHECKED);
  SendDlgItemMessage(IDC_PROXY_SERVER, EM_LIMITTEXT, kServerLimit);
  SetDlgItemText(IDC_PROXY_SERVER, server.c_str());
  SetDlgItemInt(IDC_PROXY_PORT, static_cast<UINT>(port), FALSE);
  SetDlgItemText(IDC_PROXY_USER, user_name.c_str());
  SetDlgItemText(IDC_PROXY_PASSWORD, password.c_str());
  // Must follow the check marks above, since the enabled states are read from them.
  update_states();
  return TRUE;
}

void CProxyDlg::update_states() {
  const bool use = checked(IDC_USE_PROXY);
  // Credentials need both the user's own proxy and the authorization box. With another choice the
  // box keeps its tick but is disabled, and so are the name and password.
  const bool auth = use && checked(IDC_PROXY_AUTH);
  for (int id : {IDC_PROXY_SERVER, IDC_PROXY_PORT, IDC_PROXY_SERVER_LABEL, IDC_PROXY_PORT_LABEL,
                 IDC_PROXY_AUTH})
    if (CWnd* item = GetDlgItem(id)) item->EnableWindow(use);
  for (int id : {IDC_PROXY_USER, IDC_PROXY_PASSWORD, IDC_PROXY_USER_LABEL, IDC_PROXY_PASSWORD_LABEL})
    if (CWnd* item = GetDlgItem(id)) item->EnableWindow(auth);
}

void CProxyDlg::OnChoice() {
  update_states();
  SetModified();
}

void CProxyDlg::OnServerChange() {
  std::string text = item_text(*this, IDC_PROXY_SERVER);
  // "host:" goes on with the port in its own box.
  if (!text.empty() && text.back() == ':') {
    text.pop_back();
    // Setting the text raises the change notice again; that nested call finds no colon at the end
    // and changes nothing more. Typing "proxy:" leaves "proxy".
    SetDlgItemText(IDC_PROXY_SERVER, text.c_str());
    if (CWnd* box = GetDlgItem(IDC_PROXY_PORT)) {
      box->SetFocus();
      // Selects the whole port, so that the next digits typed replace it.
      box->SendMessage(EM_SETSEL, 0, -1);
    }
  }
  SetModified();
}

bool CProxyDlg::validate() {
  const bool use = checked(IDC_USE_PROXY);
  std::string typed_server = item_text(*this, IDC_PROXY_SERVER);
  if (typed_server.size() > kServerLimit) typed_server.resize(kServerLimit);
  if (use && typed_server.empty()) {
    AfxMessageBox(IDS_PROXY_SERVER_MISSING, MB_OK | MB_ICONEXCLAMATION);
    return false;
  }
  long typed_port = 0;
  if (!parse_port(item_text(*this, IDC_PROXY_PORT), &typed_port)) {
    // An empty or unreadable port matters only when the user's proxy is chosen; otherwise 8080
    // takes its place and passes the range test below.
    if (use) {
      AfxMessageBox(IDS_PROXY_PORT_MISSING, MB_OK | MB_ICONEXCLAMATION);
      return false;
    }
    typed_port = kDefaultPort;
  }
  // Ports 1 and 65535 pass, 0 and 65536 do not. A negative number parses but is refused here.
  if (typed_port < 1 || typed_port > 65535) {
    AfxMessageBox(IDS_PROXY_PORT_RANGE, MB_OK | MB_ICONEXCLAMATION);
    return false;
  }
  // The members change only after all checks, so a refused page keeps its last accepted values.
  server = typed_server;
  port = static_cast<int>(typed_port);
  return true;
}

BOOL CProxyDlg::OnKillActive() { return validate() ? TRUE : FALSE; }

// The sense is the reverse of OnKillActive: 0 lets the sheet close, 1 holds it.
LRESULT CProxyDlg::OnQueryOk(WPARAM, LPARAM) { return validate() ? 0 : 1; }

void CProxyDlg::OnOK() {
  engine_settings& s = settings();
  user_name = item_text(*this, IDC_PROXY_USER);
  password = item_text(*this, IDC_PROXY_PASSWORD);
  s.proxy_user = user_name;
  s.proxy_password = password;
  s.proxy_authorization = checked(IDC_PROXY_AUTH);
  if (checked(IDC_AUTO_PROXY)) {
    s.auto_proxy = true;
    const detected_proxy& found = system_proxy_found();
    // Detection may find nothing; automatic then stays chosen with use_proxy false. The result
    // goes to the settings alone, so the server and port the user typed remain in the members.
    s.use_proxy = found.found;
    s.proxy_server = found.host;
    s.proxy_port = found.port;
  } else {
    s.auto_proxy = false;
    if (checked(IDC_USE_PROXY)) {
      s.use_proxy = true;
      s.proxy_server = server;
      s.proxy_port = port;
    } else {
      // Server and port are left as they were in the settings, ready for when a proxy is wanted
      // again.
      s.use_proxy = false;
    }
  }
  // Without a settings path the choices hold only in memory.
  if (s.settings_path.empty()) return;
  // The file holds the proxy password: it is made private before any write.
  create_private_file(s.settings_path);
  const char* file = s.settings_path.c_str();
  // Taken from the settings rather than the member, so the file gets the detected port when
  // automatic is chosen.
  const std::string port_text = std::to_string(s.proxy_port);
  WritePrivateProfileStringA("Proxy", "AutoProxy", s.auto_proxy ? "1" : "0", file);
  WritePrivateProfileStringA("Proxy", "Port", port_text.c_str(), file);
  WritePrivateProfileStringA("Proxy", "UseProxy", s.use_proxy ? "1" : "0", file);
  WritePrivateProfileStringA("Proxy", "Server", s.proxy_server.c_str(), file);
  WritePrivateProfileStringA("Proxy", "ProxyAuthorization", s.proxy_authorization ? "1" : "0", file);
  WritePrivateProfileStringA("Proxy", "ProxyUser", s.proxy_user.c_str(), file);
  WritePrivateProfileStringA("Proxy", "ProxyPasswd", scramble_text(s.proxy_password).c_str(), file);
}
