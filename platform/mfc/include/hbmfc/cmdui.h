// Menus as far as command updating needs them, and CCmdUI, which brings a
// menu item (or a window) up to date through a target's update handlers.
// Part of <afxwin.h>.
#pragma once

class AFX_CLASS_EXPORT CMenu : public CObject {
  DECLARE_DYNAMIC(CMenu)
 public:
  CMenu();
  ~CMenu() override;  // destroys an attached menu

  HMENU m_hMenu;

  // The object of a handle: a temporary one, freed when the thread is idle.
  static CMenu* PASCAL FromHandle(HMENU hMenu);
  BOOL Attach(HMENU hMenu);
  HMENU Detach();
  // NULL also when called through a NULL object pointer.
  HMENU GetSafeHmenu() const;
  operator HMENU() const { return GetSafeHmenu(); }

  UINT GetMenuItemCount() const;
  UINT GetMenuItemID(int nPos) const;
  CMenu* GetSubMenu(int nPos) const;
  UINT EnableMenuItem(UINT nIDEnableItem, UINT nEnable);
  UINT CheckMenuItem(UINT nIDCheckItem, UINT nCheck);
  BOOL ModifyMenu(UINT nPosition, UINT nFlags, UINT_PTR nIDNewItem = 0, LPCTSTR lpszNewItem = nullptr);
};

class AFX_CLASS_EXPORT CCmdUI {
 public:
  CCmdUI();
  virtual ~CCmdUI() = default;

  UINT m_nID;
  UINT m_nIndex;        // the item's position in m_pMenu
  CMenu* m_pMenu;       // the menu of the item, or NULL
  CMenu* m_pSubMenu;    // the item's popup menu, or NULL
  CWnd* m_pOther;       // a window updated instead of a menu item
  BOOL m_bEnableChanged;
  BOOL m_bContinueRouting;
  UINT m_nIndexMax;
  CMenu* m_pParentMenu;

  virtual void Enable(BOOL bOn = TRUE);
  virtual void SetCheck(int nCheck = 1);  // 0 clear, 1 checked, 2 indeterminate
  virtual void SetRadio(BOOL bOn = TRUE);
  virtual void SetText(LPCTSTR lpszText);

  // Lets pTarget's update handler for m_nID run; with bDisableIfNoHndler an
  // item that no handler enabled is enabled exactly when pTarget has a
  // command handler for it. TRUE when an update handler ran.
  BOOL DoUpdate(CCmdTarget* pTarget, BOOL bDisableIfNoHndler);
};
