// _com_error and _com_issue_error.
#include <comdef.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The error object is an interface: its first slots are IUnknown's.
IUnknown* unknown(IErrorInfo* info) { return reinterpret_cast<IUnknown*>(info); }

}  // namespace

// Carries an HRESULT as a C++ exception, with an optional error object and a message text made on
// demand. Each copy holds its own reference to the error object, but the text is not copied: every
// object builds and frees its own.
_com_error::_com_error(HRESULT hr, IErrorInfo* perrinfo, bool fAddRef) noexcept
    : m_hresult(hr), m_perrinfo(perrinfo), m_pszMsg(nullptr) {
  if (m_perrinfo && fAddRef) unknown(m_perrinfo)->AddRef();
}

_com_error::_com_error(const _com_error& that) noexcept
    : m_hresult(that.m_hresult), m_perrinfo(that.m_perrinfo), m_pszMsg(nullptr) {
  if (m_perrinfo) unknown(m_perrinfo)->AddRef();
}

_com_error& _com_error::operator=(const _com_error& that) noexcept {
  if (this == &that) return *this;
  // Taking the new reference before dropping the old keeps an error object shared by both sides
  // alive throughout.
  if (that.m_perrinfo) unknown(that.m_perrinfo)->AddRef();
  if (m_perrinfo) unknown(m_perrinfo)->Release();
  m_hresult = that.m_hresult;
  m_perrinfo = that.m_perrinfo;
  // The cached text describes the old HRESULT, so it must go; pointers from ErrorMessage end with
  // it.
  std::free(m_pszMsg);
  m_pszMsg = nullptr;
  return *this;
}

_com_error::~_com_error() noexcept {
  if (m_perrinfo) unknown(m_perrinfo)->Release();
  std::free(m_pszMsg);
}

const char* _com_error::ErrorMessage() const noexcept {
  if (m_pszMsg) return m_pszMsg;
  char text[512] = {};
  // Inserts are ignored because no arguments are supplied for them.
  DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                           static_cast<DWORD>(m_hresult), 0, text, sizeof text, nullptr);
  while (n > 0 && (text[n - 1] == '\n' || text[n - 1] == '\r')) text[--n] = 0;
  // Without a system text, 0xA0000001 reads "Unknown error 0xA0000001".
  if (n == 0) std::snprintf(text, sizeof text, "Unknown error 0x%08X", static_cast<unsigned>(m_hresult));
  m_pszMsg = strdup(text);
  return m_pszMsg ? m_pszMsg : "";
}

IErrorInfo* _com_error::ErrorInfo() const noexcept {
  // The caller receives a reference of its own and must release it; the result may be null.
  if (m_perrinfo) unknown(m_perrinfo)->AddRef();
  return m_perrinfo;
}

void _com_issue_error(HRESULT hr) { throw _com_error(hr); }
