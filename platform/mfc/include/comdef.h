// The compiler's COM support as the modules use it: _com_error, the
// exception that carries a failed HRESULT, and _com_issue_error, which
// throws it.
#pragma once

#include <windows.h>

struct IErrorInfo;  // the error object that may come with an HRESULT

class __attribute__((visibility("default"))) _com_error {
 public:
  // Takes the error object (adding a reference when fAddRef is set).
  explicit _com_error(HRESULT hr, IErrorInfo* perrinfo = nullptr, bool fAddRef = false) noexcept;
  _com_error(const _com_error& that) noexcept;
  _com_error& operator=(const _com_error& that) noexcept;
  virtual ~_com_error() noexcept;

  HRESULT Error() const noexcept { return m_hresult; }
  // The system's text for the HRESULT, else "Unknown error 0x%08X"; the text
  // lives as long as the object.
  const char* ErrorMessage() const noexcept;
  // The error object with a new reference, or NULL.
  IErrorInfo* ErrorInfo() const noexcept;

 private:
  HRESULT m_hresult;
  IErrorInfo* m_perrinfo;
  mutable char* m_pszMsg;
};

[[noreturn]] __attribute__((visibility("default"))) void _com_issue_error(HRESULT hr);
