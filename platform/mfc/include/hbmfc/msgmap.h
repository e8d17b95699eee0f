// Message maps and command routing: CCmdTarget, the map entry record and the
// macros that build a class's table. Part of <afxwin.h>.
#pragma once

#include <bit>

class CCmdTarget;
class CCmdUI;
class CDC;
class CWnd;
class CPoint;

typedef void (AFX_MSG_CALL CCmdTarget::*AFX_PMSG)(void);

// How an entry's handler is called (its signature).
enum AfxSig : UINT_PTR {
  AfxSig_end = 0,
  AfxSig_cmd_v,          // void () for a command or a control notification
  AfxSig_cmd_ui,         // void (CCmdUI*)
  AfxSig_notify_v,       // void (NMHDR*, LRESULT*)
  AfxSig_l_w_l,          // LRESULT (WPARAM, LPARAM)
  AfxSig_i_CREATESTRUCT, // int (LPCREATESTRUCT)
  AfxSig_v_v,            // void ()
  AfxSig_v_u_i_i,        // void (UINT, int, int)
  AfxSig_b_DC,           // BOOL (CDC*)
  AfxSig_v_b,            // void (BOOL)
  AfxSig_v_W,            // void (CWnd*)
  AfxSig_v_u_u_u,        // void (UINT, UINT, UINT)
  AfxSig_v_u_p,          // void (UINT, CPoint)
  AfxSig_b_W_u_u,        // BOOL (CWnd*, UINT, UINT)
  AfxSig_b_HELPINFO,     // BOOL (HELPINFO*)
};

struct AFX_MSGMAP_ENTRY {
  UINT nMessage;  // the window message (WM_COMMAND for commands)
  UINT nCode;     // the control notification or command code
  UINT nID;       // the first control or command id
  UINT nLastID;   // the last id of the range
  UINT_PTR nSig;  // AfxSig: how pfn is called
  AFX_PMSG pfn;
};

struct AFX_MSGMAP {
  const AFX_MSGMAP* (PASCAL* pfnGetBaseMap)();
  const AFX_MSGMAP_ENTRY* lpEntries;
};

// What OnCmdMsg finds without calling it (pHandlerInfo given).
struct AFX_CMDHANDLERINFO {
  CCmdTarget* pTarget;
  void (AFX_MSG_CALL CCmdTarget::*pmf)(void);
};

// The notification record handed to a reflected WM_NOTIFY handler.
struct AFX_NOTIFY {
  LRESULT* pResult;
  NMHDR* pNMHDR;
};

#define CN_COMMAND 0
#define CN_UPDATE_COMMAND_UI ((UINT)(-1))
// Messages a parent reflects to its child carry this offset in the maps.
#define WM_REFLECT_BASE 0xBC00

struct AFX_DISPMAP;
namespace hb::mfc {
struct dispatch_part;
}  // namespace hb::mfc

class AFX_CLASS_EXPORT CCmdTarget : public CObject {
  DECLARE_DYNAMIC(CCmdTarget)
 public:
  CCmdTarget();
  ~CCmdTarget() override;

  // Automation: after EnableAutomation the object answers IDispatch through
  // its dispatch map (see <hbmfc/dispatch.h>). The interface's reference
  // count never deletes the object: its owner does.
  void EnableAutomation();
  // The object's IDispatch (with a reference added when bAddRef is set);
  // NULL before EnableAutomation.
  LPDISPATCH GetIDispatch(BOOL bAddRef);

  // Routes a command (nCode CN_COMMAND or a control notification),
  // CN_UPDATE_COMMAND_UI (pExtra: the CCmdUI) or a notification
  // (MAKELONG(code, WM_NOTIFY [+ WM_REFLECT_BASE]), pExtra: AFX_NOTIFY) to
  // this object's map; TRUE when a handler took it.
  virtual BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo);

  // The module state the object was made under.
  AFX_MODULE_STATE* m_pModuleState;

 protected:
  static const AFX_MSGMAP* PASCAL GetThisMessageMap();
  virtual const AFX_MSGMAP* GetMessageMap() const;
  // The entry of the map chain for a window message (nCode and nID 0), or NULL.
  const AFX_MSGMAP_ENTRY* FindWindowMessageEntry(UINT nMessage) const;

 public:
  // The class's dispatch map (empty here); DECLARE_DISPATCH_MAP overrides it.
  static const AFX_DISPMAP* PASCAL GetThisDispatchMap();
  virtual const AFX_DISPMAP* GetDispatchMap() const;

 private:
  hb::mfc::dispatch_part* m_pDispatch;
};

#define DECLARE_MESSAGE_MAP()                          \
 protected:                                            \
  static const AFX_MSGMAP* PASCAL GetThisMessageMap(); \
  virtual const AFX_MSGMAP* GetMessageMap() const override;

#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                        \
  const AFX_MSGMAP* theClass::GetMessageMap() const { return GetThisMessageMap(); } \
  const AFX_MSGMAP* PASCAL theClass::GetThisMessageMap() {                          \
    typedef theClass ThisClass;                                                     \
    typedef baseClass TheBaseClass;                                                 \
    static const AFX_MSGMAP_ENTRY _messageEntries[] = {
#define END_MESSAGE_MAP()                                                                    \
  {0, 0, 0, 0, AfxSig_end, nullptr}};                                                        \
  static const AFX_MSGMAP messageMap = {&TheBaseClass::GetThisMessageMap, &_messageEntries[0]}; \
  return &messageMap;                                                                        \
  }

namespace hb::mfc {
// A handler of any signature stored as the entry's AFX_PMSG; the entry's
// signature turns it back into its own type before the call.
template <class PMF>
inline AFX_PMSG to_pmsg(PMF pmf) {
  static_assert(sizeof(PMF) == sizeof(AFX_PMSG), "member function pointers share one form");
  return std::bit_cast<AFX_PMSG>(pmf);
}
template <class PMF>
inline PMF from_pmsg(AFX_PMSG pmsg) {
  return std::bit_cast<PMF>(pmsg);
}
// Member functions of the function type F.
template <class F>
using cmd_member = F CCmdTarget::*;
template <class F>
using wnd_member = F CWnd::*;
}  // namespace hb::mfc

// A member function of ThisClass as the entry's handler, checked against the
// signature the entry calls it with.
#define AFX_HANDLER(type, member) ::hb::mfc::to_pmsg(static_cast<type>(&ThisClass::member))

// Commands and control notifications (WM_COMMAND), command updates and
// reflected notifications.
#define AFX_CMD_ENTRY(message, code, id, sig, type, member) \
  {message, (UINT)(code), (WORD)(id), (WORD)(id), sig,     \
   AFX_HANDLER(::hb::mfc::cmd_member<type>, member)},
#define ON_COMMAND(id, memberFxn) AFX_CMD_ENTRY(WM_COMMAND, CN_COMMAND, id, AfxSig_cmd_v, void(), memberFxn)
#define ON_CONTROL(wNotifyCode, id, memberFxn) \
  AFX_CMD_ENTRY(WM_COMMAND, (WORD)(wNotifyCode), id, AfxSig_cmd_v, void(), memberFxn)
#define ON_BN_CLICKED(id, memberFxn) ON_CONTROL(BN_CLICKED, id, memberFxn)
#define ON_LBN_SELCHANGE(id, memberFxn) ON_CONTROL(LBN_SELCHANGE, id, memberFxn)
#define ON_LBN_DBLCLK(id, memberFxn) ON_CONTROL(LBN_DBLCLK, id, memberFxn)
#define ON_EN_SETFOCUS(id, memberFxn) ON_CONTROL(EN_SETFOCUS, id, memberFxn)
#define ON_EN_KILLFOCUS(id, memberFxn) ON_CONTROL(EN_KILLFOCUS, id, memberFxn)
#define ON_UPDATE_COMMAND_UI(id, memberFxn) \
  AFX_CMD_ENTRY(WM_COMMAND, CN_UPDATE_COMMAND_UI, id, AfxSig_cmd_ui, void(CCmdUI*), memberFxn)
// A WM_NOTIFY that the parent reflects back to this control.
#define ON_NOTIFY_REFLECT(wNotifyCode, memberFxn)                                                 \
  AFX_CMD_ENTRY(WM_NOTIFY + WM_REFLECT_BASE, (WORD)(int)(wNotifyCode), 0, AfxSig_notify_v, \
                void(NMHDR*, LRESULT*), memberFxn)

// Window messages: the handler has the name and signature of CWnd's default.
#define AFX_WM_ENTRY(message, sig, type, member) \
  {message, 0, 0, 0, sig, AFX_HANDLER(::hb::mfc::wnd_member<type>, member)},
#define ON_MESSAGE(message, memberFxn) AFX_WM_ENTRY(message, AfxSig_l_w_l, LRESULT(WPARAM, LPARAM), memberFxn)
#define ON_WM_CREATE() AFX_WM_ENTRY(WM_CREATE, AfxSig_i_CREATESTRUCT, int(LPCREATESTRUCT), OnCreate)
#define ON_WM_DESTROY() AFX_WM_ENTRY(WM_DESTROY, AfxSig_v_v, void(void), OnDestroy)
#define ON_WM_NCDESTROY() AFX_WM_ENTRY(WM_NCDESTROY, AfxSig_v_v, void(void), OnNcDestroy)
#define ON_WM_SIZE() AFX_WM_ENTRY(WM_SIZE, AfxSig_v_u_i_i, void(UINT, int, int), OnSize)
#define ON_WM_PAINT() AFX_WM_ENTRY(WM_PAINT, AfxSig_v_v, void(void), OnPaint)
#define ON_WM_ERASEBKGND() AFX_WM_ENTRY(WM_ERASEBKGND, AfxSig_b_DC, BOOL(CDC*), OnEraseBkgnd)
#define ON_WM_ENABLE() AFX_WM_ENTRY(WM_ENABLE, AfxSig_v_b, void(BOOL), OnEnable)
#define ON_WM_SETFOCUS() AFX_WM_ENTRY(WM_SETFOCUS, AfxSig_v_W, void(CWnd*), OnSetFocus)
#define ON_WM_KILLFOCUS() AFX_WM_ENTRY(WM_KILLFOCUS, AfxSig_v_W, void(CWnd*), OnKillFocus)
#define ON_WM_CHAR() AFX_WM_ENTRY(WM_CHAR, AfxSig_v_u_u_u, void(UINT, UINT, UINT), OnChar)
#define ON_WM_KEYDOWN() AFX_WM_ENTRY(WM_KEYDOWN, AfxSig_v_u_u_u, void(UINT, UINT, UINT), OnKeyDown)
#define ON_WM_LBUTTONDOWN() AFX_WM_ENTRY(WM_LBUTTONDOWN, AfxSig_v_u_p, void(UINT, CPoint), OnLButtonDown)
#define ON_WM_LBUTTONDBLCLK() \
  AFX_WM_ENTRY(WM_LBUTTONDBLCLK, AfxSig_v_u_p, void(UINT, CPoint), OnLButtonDblClk)
#define ON_WM_SETCURSOR() AFX_WM_ENTRY(WM_SETCURSOR, AfxSig_b_W_u_u, BOOL(CWnd*, UINT, UINT), OnSetCursor)
#define ON_WM_HELPINFO() AFX_WM_ENTRY(WM_HELP, AfxSig_b_HELPINFO, BOOL(HELPINFO*), OnHelpInfo)
