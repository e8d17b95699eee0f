// Property pages and property sheets over the platform's PropertySheetA.
// Part of <afxdlgs.h>; the plug-ins' option sheets and the wizards use them.
#pragma once

#include <memory>
#include <vector>

class CPropertySheet;

// A page: a dialog the sheet creates when the page is first shown; the
// sheet's notifications become the virtual steps below.
class AFX_CLASS_EXPORT CPropertyPage : public CDialog {
  DECLARE_DYNAMIC(CPropertyPage)
 public:
  explicit CPropertyPage(UINT nIDTemplate, UINT nIDCaption = 0);
  explicit CPropertyPage(LPCTSTR lpszTemplateName, UINT nIDCaption = 0);
  CPropertyPage();
  void Construct(UINT nIDTemplate, UINT nIDCaption = 0);
  void Construct(LPCTSTR lpszTemplateName, UINT nIDCaption = 0);

  // Tells the sheet the page has changes to apply (Apply enabled) or none.
  void SetModified(BOOL bChanged = TRUE);

  virtual BOOL OnSetActive();   // TRUE: the page may be shown
  virtual BOOL OnKillActive();  // UpdateData(TRUE): FALSE keeps the page
  virtual BOOL OnApply();       // OnOK(), TRUE
  virtual void OnReset();       // OnCancel()
  void OnOK() override;         // nothing: the sheet closes itself
  void OnCancel() override;     // nothing
  virtual LRESULT OnWizardBack();   // 0: the page before; -1: stay; a template id
  virtual LRESULT OnWizardNext();   // 0: the page after; -1: stay; a template id
  virtual BOOL OnWizardFinish();    // TRUE: the wizard closes

  PROPSHEETPAGEA m_psp;

 protected:
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

 private:
  LRESULT WizardTarget(LRESULT answer) const;
  CString m_strCaption;
};

// A sheet of pages, modal. The pages stay the caller's.
class AFX_CLASS_EXPORT CPropertySheet : public CWnd {
  DECLARE_DYNAMIC(CPropertySheet)
 public:
  explicit CPropertySheet(UINT nIDCaption, CWnd* pParentWnd = nullptr, UINT iSelectPage = 0);
  explicit CPropertySheet(LPCTSTR pszCaption, CWnd* pParentWnd = nullptr, UINT iSelectPage = 0);
  CPropertySheet();
  ~CPropertySheet() override;

  void AddPage(CPropertyPage* pPage);
  int GetPageCount() const;
  CPropertyPage* GetPage(int nPage) const;
  int GetPageIndex(CPropertyPage* pPage) const;
  CPropertyPage* GetActivePage() const;
  int GetActiveIndex() const;
  BOOL SetActivePage(int nPage);
  BOOL SetActivePage(CPropertyPage* pPage);
  CWnd* GetTabControl() const;  // NULL in a wizard

  void SetWizardMode();
  void SetWizardButtons(DWORD dwFlags);
  void PressButton(int nButton);

  // Runs the sheet: 1 after OK or Finish (or EndDialog's value), 0 after
  // Cancel, -1 when it cannot be shown.
  virtual INT_PTR DoModal();
  void EndDialog(int nEndID);
  virtual BOOL OnInitDialog();  // the sheet builds its pages and buttons
  // Fills m_psh with the pages, each with a writable copy of its template
  // (an override may change them, their sizes for one).
  virtual void BuildPropPageArray();
  BOOL PreTranslateMessage(MSG* pMsg) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  PROPSHEETHEADERA m_psh;
  CString m_strCaption;
  CWnd* m_pParentWnd;

 protected:
  afx_msg LRESULT HandleInitDialog(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

 private:
  friend class CPropertyPage;
  // What the platform takes as the name of the page with this template id
  // (the pages run from copies of their templates); the id when none.
  LRESULT TemplateName(LRESULT id) const;
  void CommonConstruct(CWnd* pParentWnd, UINT iSelectPage);
  CPtrArray m_pages;
  std::vector<PROPSHEETPAGEA> m_records;
  std::vector<std::unique_ptr<unsigned char[]>> m_templates;
};
