// CIPAddrEdit: one octet field of the "IPAddr" control and its keyboard:
// moving between the fields as the user types, wildcards and the octet check.
#include <cstring>

#include "ipaddr/ipaddr_ctrl.h"

namespace {

// Asks the field back once the focus change that took it away is done.
constexpr UINT kRefocus = WM_USER + 100;

// The class name "#32770" is the system's own for dialogs. A null window gives false, and a class
// name cut to 15 characters still cannot match by accident.
bool is_dialog(HWND window) {
  char name[16] = {};
  return window && ::GetClassNameA(window, name, sizeof name) && std::strcmp(name, "#32770") == 0;
}

}  // namespace

// Characters reach the base edit from here only when on_char returns false; key-downs are passed
// on inside on_key_down. The base edit handles a focus loss before the octet is checked. m_owner
// must be set before keys or focus changes arrive.
LRESULT CIPAddrEdit::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CHAR:
      if (on_char(static_cast<UINT>(wParam))) return 0;
      break;
    case WM_KEYDOWN: on_key_down(static_cast<UINT>(wParam), lParam); return 0;
    case WM_KILLFOCUS: {
      const LRESULT result = CEdit::WindowProc(message, wParam, lParam);
      on_kill_focus();
      return result;
    }
    case kRefocus: m_owner->FocusField(m_index, true); return 0;
    default: break;
  }
  return CEdit::WindowProc(message, wParam, lParam);
}

int CIPAddrEdit::text_length() const {
  return GetWindowTextLength();
}

bool CIPAddrEdit::caret_at_end() const {
  int start = 0, end = 0;
  GetSel(start, end);
  return start == end && end == text_length();
}

// Typing "192" moves on at the third digit, while "19" waits for a dot or space. Changing the
// middle of a full field leaves the caret short of the end, so nothing moves.
void CIPAddrEdit::after_edit() {
  if (text_length() != 3 || !caret_at_end()) return;
  if (m_owner->CheckOctet(m_index)) m_owner->FocusField(m_index + 1, true);
}

// True when the character was handled here; false lets the edit have it.
bool CIPAddrEdit::on_char(UINT ch) {
  switch (ch) {
    case VK_BACK:
      if (text_length() > 0 || m_index == 0) return false;
      {
        // Backspace in an empty field deletes from the one before: with "192" there, it becomes
        // "19" with the caret after the 9.
        CIPAddrEdit& previous = m_owner->m_fields[m_index - 1];
        const int length = previous.text_length();
        previous.SetFocus();
        previous.SetSel(length, length);
        // Calling the base edit directly skips the previous field's on_char, which would step back
        // yet another field if that one were empty too.
        previous.CEdit::WindowProc(WM_CHAR, VK_BACK, 0);
      }
      return true;
    case VK_TAB: {
      HWND dialog = ::GetParent(m_owner->m_hWnd);
      const bool back = ::GetKeyState(VK_SHIFT) < 0;
      // The search starts from the whole control, so Tab leaves all four fields at once instead of
      // visiting the next octet.
      HWND next = dialog ? ::GetNextDlgTabItem(dialog, m_owner->m_hWnd, back) : nullptr;
      if (next) ::SetFocus(next);
      return true;
    }
    case VK_RETURN: {
      HWND dialog = ::GetParent(m_owner->m_hWnd);
      const DWORD answer = dialog ? static_cast<DWORD>(::SendMessageA(dialog, DM_GETDEFID, 0, 0)) : 0;
      // Without a default button, Enter is swallowed and nothing is sent.
      if (HIWORD(answer) == DC_HASDEFID) {
        const int id = LOWORD(answer);
        ::SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                       reinterpret_cast<LPARAM>(::GetDlgItem(dialog, id)));
      }
      return true;
    }
    case ' ': m_owner->FocusField(m_index + 1, true); return true;
    case '*':
      if (!m_owner->m_allowWildcards) {
        ::MessageBeep(MB_OK);
        return true;
      }
      SetWindowText("*");
      m_owner->FocusField(m_index + 1, true);
      return true;
    case '.':
      // A dot in an empty field is ignored. In "192.168" the third digit has already moved on, so
      // the dot lands in the next field and must not skip it.
      if (text_length() > 0) m_owner->FocusField(m_index + 1, true);
      return true;
    default: break;
  }
  // Control characters such as Ctrl+V go the same way as digits. The base edit is called here
  // because after_edit has to see the changed text.
  if ((ch >= '0' && ch <= '9') || ch < 0x20) {
    CEdit::WindowProc(WM_CHAR, ch, 0);
    after_edit();
    return true;
  }
  ::MessageBeep(MB_OK);
  return true;
}

void CIPAddrEdit::on_key_down(UINT key, LPARAM flags) {
  HWND control = m_owner->m_hWnd;
  HWND parent = ::GetParent(control);
  // Escape cancels the parent only when that dialog itself sits inside another dialog; otherwise
  // the key goes on to the edit.
  if (key == VK_ESCAPE && is_dialog(parent) && is_dialog(::GetParent(parent))) {
    ::SendMessageA(parent, WM_COMMAND, IDCANCEL, reinterpret_cast<LPARAM>(::GetDlgItem(parent, IDCANCEL)));
    return;
  }
  int start = 0, end = 0;
  // The selection is read before the base edit acts on the key, so an arrow changes fields only
  // when the caret already stood at the edge.
  GetSel(start, end);
  if (key == VK_LEFT && start == 0 && end == 0 && m_index > 0) {
    m_owner->FocusField(m_index - 1, false);
  } else if (key == VK_RIGHT && start == end && end == text_length() && m_index < 3) {
    m_owner->FocusField(m_index + 1, false);
  }
  CEdit::WindowProc(WM_KEYDOWN, key, flags);
}

// The parent hears EN_KILLFOCUS only once the octet is accepted or checks are off; a corrected
// field takes the focus back first.
void CIPAddrEdit::on_kill_focus() {
  if (m_owner->m_noValidation || m_owner->CheckOctet(m_index)) {
    m_owner->NotifyParent(EN_KILLFOCUS);
    return;
  }
  PostMessage(kRefocus);
}
