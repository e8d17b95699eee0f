// The class library's foundation: the neutral text types, objects with
// run-time class information, exceptions, CString and the module state that
// every MFC module carries.
#pragma once

#include <windows.h>

#include <cstdarg>
#include <cstdlib>
#include <cstring>

// Everything the shared library defines is reached from the modules.
#define AFX_CLASS_EXPORT __attribute__((visibility("default")))
#define AFX_API __attribute__((visibility("default")))

#ifndef PASCAL
#define PASCAL
#endif
#ifndef AFXAPI
#define AFXAPI
#endif
#ifndef AFX_CDECL
#define AFX_CDECL
#endif
#ifndef AFX_MSG_CALL
#define AFX_MSG_CALL
#endif
#ifndef afx_msg
#define afx_msg
#endif

// The "ANSI" names of the platform: text is UTF-8 bytes.
typedef char TCHAR;
typedef char* LPTSTR;
typedef const char* LPCTSTR;
#ifndef _T
#define _T(x) x
#endif
#ifndef TEXT
#define TEXT(x) x
#endif
typedef LOGFONTA LOGFONT;
typedef LPLOGFONTA LPLOGFONT;
typedef CREATESTRUCTA CREATESTRUCT;
typedef LPCREATESTRUCTA LPCREATESTRUCT;

// An opaque place in a collection.
struct __POSITION {};
typedef __POSITION* POSITION;

class CObject;
class CWinApp;

// ---------------------------------------------------------------------------
// Run-time class information.

struct AFX_CLASS_EXPORT CRuntimeClass {
  LPCSTR m_lpszClassName;
  int m_nObjectSize;
  UINT m_wSchema;  // 0xFFFF for a class that is only created dynamically
  CObject* (PASCAL* m_pfnCreateObject)();
  CRuntimeClass* (PASCAL* m_pfnGetBaseClass)();

  // A new object of this class, or NULL when the class cannot be created.
  CObject* CreateObject();
  BOOL IsDerivedFrom(const CRuntimeClass* pBaseClass) const;
};

#define _RUNTIME_CLASS(class_name) ((CRuntimeClass*)(&class_name::class##class_name))
#define RUNTIME_CLASS(class_name) (class_name::GetThisClass())

#define DECLARE_DYNAMIC(class_name)                  \
 public:                                             \
  static CRuntimeClass* PASCAL _GetBaseClass();      \
  static const CRuntimeClass class##class_name;      \
  static CRuntimeClass* PASCAL GetThisClass();       \
  virtual CRuntimeClass* GetRuntimeClass() const override;

#define DECLARE_DYNCREATE(class_name) \
  DECLARE_DYNAMIC(class_name)         \
  static CObject* PASCAL CreateObject();

#define IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, wSchema, pfnNew)                          \
  CRuntimeClass* PASCAL class_name::_GetBaseClass() { return RUNTIME_CLASS(base_class_name); }        \
  const CRuntimeClass class_name::class##class_name = {#class_name, sizeof(class class_name), wSchema, \
                                                       pfnNew, &class_name::_GetBaseClass};            \
  CRuntimeClass* PASCAL class_name::GetThisClass() { return _RUNTIME_CLASS(class_name); }             \
  CRuntimeClass* class_name::GetRuntimeClass() const { return _RUNTIME_CLASS(class_name); }

#define IMPLEMENT_DYNAMIC(class_name, base_class_name) \
  IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, 0xFFFF, nullptr)

#define IMPLEMENT_DYNCREATE(class_name, base_class_name)              \
  CObject* PASCAL class_name::CreateObject() { return new class_name; } \
  IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, 0xFFFF, class_name::CreateObject)

class AFX_CLASS_EXPORT CObject {
 public:
  static const CRuntimeClass classCObject;
  static CRuntimeClass* PASCAL GetThisClass();
  virtual CRuntimeClass* GetRuntimeClass() const;
  virtual ~CObject();

  BOOL IsKindOf(const CRuntimeClass* pClass) const;

 protected:
  CObject() = default;

 public:
  // Objects of the library are not copied.
  CObject(const CObject&) = delete;
  CObject& operator=(const CObject&) = delete;
};

// ---------------------------------------------------------------------------
// Exceptions: thrown as pointers, freed by the catcher with Delete().

class AFX_CLASS_EXPORT CException : public CObject {
  DECLARE_DYNAMIC(CException)
 public:
  explicit CException(BOOL bAutoDelete = TRUE);
  ~CException() override;
  void Delete();

  BOOL m_bAutoDelete;
};

// Thrown when an operation was stopped on purpose (a failed data exchange).
class AFX_CLASS_EXPORT CUserException : public CException {
  DECLARE_DYNAMIC(CUserException)
 public:
  CUserException() = default;
};

[[noreturn]] AFX_API void AFXAPI AfxThrowUserException();

// ---------------------------------------------------------------------------
// CString: one pointer to the text; its length and capacity live before it.

class AFX_CLASS_EXPORT CString {
 public:
  CString();
  CString(const CString& stringSrc);
  CString(CString&& stringSrc) noexcept;
  CString(LPCTSTR lpsz);  // NULL gives an empty string
  CString(LPCTSTR lpch, int nLength);
  CString(TCHAR ch, int nRepeat = 1);
  ~CString();

  int GetLength() const;
  BOOL IsEmpty() const;
  void Empty();
  operator LPCTSTR() const { return m_pchData; }

  const CString& operator=(const CString& stringSrc);
  const CString& operator=(CString&& stringSrc) noexcept;
  const CString& operator=(LPCTSTR lpsz);
  const CString& operator=(TCHAR ch);
  const CString& operator+=(const CString& string);
  const CString& operator+=(LPCTSTR lpsz);
  const CString& operator+=(TCHAR ch);

  // printf-style; arguments that are CStrings are passed as (LPCTSTR).
  void AFX_CDECL Format(LPCTSTR lpszFormat, ...) __attribute__((format(printf, 2, 3)));
  // The string nID of the current resource handle; empty and FALSE when missing.
  BOOL LoadString(UINT nID);
  // A new BSTR of the text (UTF-16 from the code page); the caller frees it.
  BSTR AllocSysString() const;

  // A writable buffer of at least nMinBufLength characters (plus the NUL)
  // holding the text; ReleaseBuffer takes the new length (-1: up to the NUL).
  LPTSTR GetBuffer(int nMinBufLength);
  void ReleaseBuffer(int nNewLength = -1);

  int Find(TCHAR ch) const;
  int Find(TCHAR ch, int nStart) const;
  int Find(LPCTSTR lpszSub) const;
  int Find(LPCTSTR lpszSub, int nStart) const;
  CString Left(int nCount) const;
  CString Mid(int nFirst) const;
  CString Mid(int nFirst, int nCount) const;
  // ASCII letters only: other bytes belong to UTF-8 sequences.
  CString& MakeLower();
  int Compare(LPCTSTR lpsz) const;
  int CompareNoCase(LPCTSTR lpsz) const;

  // Comparison operators compare the texts, as the library's do.
  friend bool operator==(const CString& a, const CString& b) { return a.Compare(b) == 0; }
  friend bool operator==(const CString& a, LPCTSTR b) { return a.Compare(b) == 0; }
  friend bool operator==(LPCTSTR a, const CString& b) { return b.Compare(a) == 0; }
  friend bool operator!=(const CString& a, const CString& b) { return !(a == b); }
  friend bool operator!=(const CString& a, LPCTSTR b) { return !(a == b); }
  friend bool operator!=(LPCTSTR a, const CString& b) { return !(b == a); }

 private:
  void Assign(LPCTSTR lpch, int nLength);
  void Append(LPCTSTR lpch, int nLength);
  void Reserve(int nLength);
  LPTSTR m_pchData;
};

// ---------------------------------------------------------------------------
// Module state: each module (DLL) has one; the thread's current state says
// whose application, instance and resources the library serves.

struct AFX_CLASS_EXPORT AFX_MODULE_STATE {
  explicit AFX_MODULE_STATE(BOOL bDLL);
  AFX_MODULE_STATE(const AFX_MODULE_STATE&) = delete;
  AFX_MODULE_STATE& operator=(const AFX_MODULE_STATE&) = delete;

  CWinApp* m_pCurrentWinApp;
  HINSTANCE m_hCurrentInstanceHandle;
  HINSTANCE m_hCurrentResourceHandle;
  LPCTSTR m_lpszCurrentAppName;
  BYTE m_bDLL;
};

// The thread's current module state (the process's own when none was set).
AFX_API AFX_MODULE_STATE* AFXAPI AfxGetModuleState();
// This module's state: each MFC module links its own definition.
__attribute__((visibility("hidden"))) AFX_MODULE_STATE* AFXAPI AfxGetStaticModuleState();

// Makes a module state current for a scope and restores the previous one on
// every way out, exceptions included.
class AFX_CLASS_EXPORT AFX_MAINTAIN_STATE2 {
 public:
  explicit AFX_MAINTAIN_STATE2(AFX_MODULE_STATE* pModuleState);
  ~AFX_MAINTAIN_STATE2();
  AFX_MAINTAIN_STATE2(const AFX_MAINTAIN_STATE2&) = delete;
  AFX_MAINTAIN_STATE2& operator=(const AFX_MAINTAIN_STATE2&) = delete;

 protected:
  AFX_MODULE_STATE* m_pPrevModuleState;
};
#define AFX_MANAGE_STATE(p) AFX_MAINTAIN_STATE2 _ctlState(p);

AFX_API HINSTANCE AFXAPI AfxGetInstanceHandle();
AFX_API HINSTANCE AFXAPI AfxGetResourceHandle();
// The module that holds a resource: the current resource handle when it has
// it, else the current instance; the resource handle when neither does.
AFX_API HINSTANCE AFXAPI AfxFindResourceHandle(LPCTSTR lpszName, LPCTSTR lpszType);

#include "hbmfc/file.h"
