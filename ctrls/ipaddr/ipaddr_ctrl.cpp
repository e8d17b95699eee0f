// CIPAddrCtl: the four octet fields of the "IPAddr" control, their layout,
// painting, and the messages that read and set the address.
#include "ipaddr/ipaddr_ctrl.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <set>
#include <string>

#include "module/ctrls_module.h"
#include "res/resource_ids.h"

namespace {

// Builds one address control from four edit fields, with the dots between them painted by the
// control itself. WindowProc is the entry for everything: address messages read or fill the
// fields, size and font changes lead to layout, and state changes are passed on to the fields. The
// rectangles computed by layout are what paint later uses for the dots. A set of live objects,
// guarded by a mutex, lets the window class tell a real control from any other creation parameter.
constexpr int kOctetChars = 3;

std::string field_text(const CWnd& field) {
  char text[16] = {};
  field.GetWindowText(text, sizeof text);
  return text;
}

// The live control objects: a creation parameter is taken as one only when
// it is one, never because it is not null.
std::mutex g_live_mutex;
std::set<const void*> g_live;

}  // namespace

CIPAddrCtl::CIPAddrCtl() {
  for (int i = 0; i < 4; ++i) {
    m_fields[i].m_owner = this;
    m_fields[i].m_index = i;
  }
  std::lock_guard<std::mutex> lock(g_live_mutex);
  g_live.insert(this);
}

CIPAddrCtl::~CIPAddrCtl() {
  std::lock_guard<std::mutex> lock(g_live_mutex);
  g_live.erase(this);
}

// Compares the address and never reads through it, so it can be asked about a pointer of unknown
// origin.
bool CIPAddrCtl::IsControl(const void* object) {
  std::lock_guard<std::mutex> lock(g_live_mutex);
  return g_live.count(object) != 0;
}

void CIPAddrCtl::PostNcDestroy() {
  // The last call MFC makes for the window, so nothing touches the object afterwards. An object
  // supplied by the creator stays the creator's to free.
  if (m_ownedByWindow) delete this;
}

LRESULT CIPAddrCtl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case IPADDR_GETADDRESS: return get_address(static_cast<BOOL>(wParam), reinterpret_cast<ipaddr_record*>(lParam));
    case IPADDR_SETADDRESS: return set_address(reinterpret_cast<const ipaddr_record*>(lParam));
    case IPADDR_SETREADONLY: set_read_only(static_cast<BOOL>(wParam)); return 1;
    case IPADDR_SETWILDCARDS: m_allowWildcards = wParam ? 1 : 0; return 1;
    case WM_CREATE: return on_create(reinterpret_cast<CREATESTRUCTA*>(lParam));
    case WM_SIZE: layout(LOWORD(lParam), HIWORD(lParam)); return 0;
    case WM_PAINT: paint(); return 0;
    case WM_ERASEBKGND: return erase(reinterpret_cast<HDC>(wParam));
    case WM_ENABLE: enable(static_cast<BOOL>(wParam)); return 0;
    case WM_SETFOCUS: FocusField(0, true); return 0;
    case WM_SETFONT: {
      // The fields come first because WM_GETFONT is answered from field 0: layout below would
      // otherwise measure the dot in the old font.
      for (CIPAddrEdit& field : m_fields)
        if (field.m_hWnd) ::SendMessageA(field.m_hWnd, WM_SETFONT, wParam, lParam);
      const LRESULT result = CWnd::WindowProc(message, wParam, lParam);
      // The dots' width follows the font.
      CRect client;
      GetClientRect(&client);
      layout(client.Width(), client.Height());
      return result;
    }
    case WM_GETFONT: return m_fields[0].m_hWnd ? ::SendMessageA(m_fields[0].m_hWnd, WM_GETFONT, 0, 0) : 0;
    case WM_COMMAND:
      // The fields' own kill-focus notice waits for the octet check.
      if (HIWORD(wParam) == EN_SETFOCUS) NotifyParent(EN_SETFOCUS);
      // Other notices from the fields, such as EN_CHANGE, end here and do not reach the parent.
      return 0;
    default: return CWnd::WindowProc(message, wParam, lParam);
  }
}

int CIPAddrCtl::on_create(CREATESTRUCTA* create) {
  if (CWnd::WindowProc(WM_CREATE, 0, reinterpret_cast<LPARAM>(create)) == -1) return -1;
  m_noValidation = (GetStyle() & IPADDR_NOVALIDATE) ? TRUE : FALSE;
  ModifyStyleEx(0, WS_EX_CLIENTEDGE | WS_EX_NOPARENTNOTIFY, SWP_FRAMECHANGED);
  for (int i = 0; i < 4; ++i) {
    // Created with no size; the WM_SETFONT sent below, or the next WM_SIZE, runs layout and places
    // them.
    if (!m_fields[i].Create(WS_CHILD | WS_VISIBLE | ES_CENTER | ES_MULTILINE, CRect(0, 0, 0, 0), this,
                            static_cast<UINT>(i + 1)))
      return -1;
    // Three characters still allow 256 to 999, which is why CheckOctet and get_address test the
    // range.
    m_fields[i].LimitText(kOctetChars);
  }
  HWND parent = ::GetParent(m_hWnd);
  if (parent) SendMessage(WM_SETFONT, static_cast<WPARAM>(::SendMessageA(parent, WM_GETFONT, 0, 0)), FALSE);
  return 0;
}

void CIPAddrCtl::layout(int width, int height) {
  HDC dc = ::GetDC(m_hWnd);
  HGDIOBJ old = ::SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessage(WM_GETFONT)));
  SIZE dot{};
  ::GetTextExtentPoint32A(dc, ".", 1, &dot);
  ::SelectObject(dc, old);
  ::ReleaseDC(m_hWnd, dc);
  const int d = dot.cx;
  // Four equal fields and three dots share the width, and the rounding remainder stays free at the
  // right. With a width of 130 and a dot of 4, w is 29: the fields start at 0, 33, 66 and 99, the
  // dots at 29, 62 and 95.
  const int w = (width - 3 * d) / 4;
  const int top = ::GetSystemMetrics(SM_CYEDGE);
  for (int i = 0; i < 4; ++i) {
    m_fieldRects[i] = CRect(i * (w + d), top, i * (w + d) + w, height);
    if (m_fields[i].m_hWnd) m_fields[i].MoveWindow(&m_fieldRects[i]);
  }
  for (int i = 0; i < 3; ++i) {
    const int x = w + i * (w + d);
    m_dotRects[i] = CRect(x, 0, x + d, height);
  }
}

void CIPAddrCtl::paint() {
  PAINTSTRUCT ps{};
  HDC dc = ::BeginPaint(m_hWnd, &ps);
  HGDIOBJ old = ::SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessage(WM_GETFONT)));
  ::SetBkMode(dc, TRANSPARENT);
  ::SetTextColor(dc, ::GetSysColor(m_enabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
  // The dots alone are drawn here, since the fields are child windows that paint themselves.
  for (CRect& dot : m_dotRects) ::DrawTextA(dc, ".", 1, &dot, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  ::SelectObject(dc, old);
  ::EndPaint(m_hWnd, &ps);
}

BOOL CIPAddrCtl::erase(HDC dc) {
  CRect client;
  GetClientRect(&client);
  ::FillRect(dc, &client, ::GetSysColorBrush(m_enabled && !m_readOnly ? COLOR_WINDOW : COLOR_BTNFACE));
  return TRUE;
}

void CIPAddrCtl::enable(BOOL enabled) {
  // Brought to TRUE or FALSE first, so the comparison with m_enabled holds for any nonzero value.
  enabled = enabled ? TRUE : FALSE;
  if (enabled == m_enabled) return;
  m_enabled = enabled;
  for (CIPAddrEdit& field : m_fields)
    if (field.m_hWnd) field.EnableWindow(enabled);
  Invalidate();
}

void CIPAddrCtl::set_read_only(BOOL read_only) {
  m_readOnly = read_only ? TRUE : FALSE;
  for (CIPAddrEdit& field : m_fields)
    if (field.m_hWnd) field.SetReadOnly(m_readOnly);
  Invalidate();
}

LRESULT CIPAddrCtl::get_address(BOOL report, ipaddr_record* record) {
  if (!record) return 0;
  *record = {};
  // Filled on the side and copied at the end, so a failed read leaves the caller a zeroed record
  // with just the error set, not half an address.
  ipaddr_record read{};
  for (int i = 0; i < 4; ++i) {
    const std::string text = field_text(m_fields[i]);
    if (text.empty()) {
      // Counts from 1, so that 0 can mean no error: an empty third field gives 3.
      record->error = static_cast<DWORD>(i + 1);
      if (report) AfxMessageBox(ctrls_text(IDS_IP_INCOMPLETE).c_str(), MB_OK | MB_ICONEXCLAMATION);
      FocusField(i, true);
      return 0;
    }
    if (text == "*") continue;  // octet 0, mark 0
    long value = std::strtol(text.c_str(), nullptr, 10);
    // An octet out of range is corrected and not refused: 300 becomes 255 both in the field and in
    // the result. This happens even when m_noValidation turns CheckOctet off.
    if (value < 0 || value > 255) {
      value = value < 0 ? 0 : 255;
      m_fields[i].SetWindowText(std::to_string(value).c_str());
    }
    read.octets[i] = static_cast<BYTE>(value);
    read.marks[i] = kOctetTyped;
  }
  *record = read;
  return 1;
}

LRESULT CIPAddrCtl::set_address(const ipaddr_record* record) {
  for (int i = 0; i < 4; ++i) {
    std::string text;
    // The mark tells a typed 0 from "*", both of which have octet 0, so an address read by
    // get_address is shown again as it was. A null record empties all four fields.
    if (record) text = record->marks[i] == kOctetTyped ? std::to_string(record->octets[i]) : "*";
    m_fields[i].SetWindowText(text.c_str());
  }
  return 1;
}

void CIPAddrCtl::FocusField(int index, bool select) {
  if (index < 0 || index > 3 || !m_fields[index].m_hWnd) return;
  m_fields[index].SetFocus();
  // Selects the whole text, so that typing replaces it.
  if (select) m_fields[index].SetSel(0, -1);
}

bool CIPAddrCtl::CheckOctet(int index) {
  // True means the octet can stand. An empty field passes here, while get_address reports it as an
  // error.
  if (m_noValidation || index < 0 || index > 3) return true;
  CIPAddrEdit& field = m_fields[index];
  const std::string text = field_text(field);
  // "*" and an empty field count as 0.
  const long value = text == "*" ? 0 : std::strtol(text.c_str(), nullptr, 10);
  if (value >= 0 && value <= 255) return true;
  // The nearest limit replaces the text, and the focus returns to the field with it selected;
  // false tells the caller that this has happened.
  field.SetWindowText(value < 0 ? "0" : "255");
  field.SetSel(0, -1);
  field.SetFocus();
  return false;
}

void CIPAddrCtl::NotifyParent(WORD code) {
  HWND parent = ::GetParent(m_hWnd);
  if (parent)
    ::SendMessageA(parent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(), code), reinterpret_cast<LPARAM>(m_hWnd));
}
