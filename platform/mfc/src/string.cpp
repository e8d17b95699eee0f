// CString: a heap block with the length and capacity in front of the text;
// every empty string shares one static block. Copies are deep.
#include <cstdio>
#include <new>

#include "mfc_internal.h"

namespace {

// Implements a string whose single member points at the text, with this header directly in front
// of it holding length and capacity. Most changes go through Reserve, Assign or Append, which
// replace the block when it is too small and then write both the NUL and the length. The shared
// empty block has capacity 0, so a write of text first moves the string to a block of its own.
// GetBuffer and ReleaseBuffer bracket direct writes by a caller, after which the length must be
// set again. Pointers into the text end when the block is replaced.
struct string_header {
  int length;
  int capacity;  // characters the block holds besides the NUL; 0 for the shared empty block
};

// Laid out like a heap block, so header_of works on its text and GetLength needs no special case
// for an empty string.
struct empty_block {
  string_header header{0, 0};
  char text[1] = {0};
};
empty_block g_empty;

string_header* header_of(LPTSTR p) { return reinterpret_cast<string_header*>(p) - 1; }
const string_header* header_of(LPCTSTR p) { return reinterpret_cast<const string_header*>(p) - 1; }

// Returns the address of the text, not of the block; free must be given header_of of it, as
// release does. The extra byte is for the NUL.
LPTSTR allocate(int capacity) {
  void* block = std::malloc(sizeof(string_header) + static_cast<size_t>(capacity) + 1);
  if (!block) throw std::bad_alloc();
  auto* h = static_cast<string_header*>(block);
  h->length = 0;
  h->capacity = capacity;
  LPTSTR text = reinterpret_cast<LPTSTR>(h + 1);
  text[0] = 0;
  return text;
}

void release(LPTSTR p) {
  if (p != g_empty.text) std::free(header_of(p));
}

int checked_length(size_t n) {
  // The limit is 2^30 - 1, so a length that passes can be doubled, to 0x7FFFFFFE, and still fit a
  // 32-bit int.
  if (n > 0x3FFFFFFF) throw std::bad_alloc();
  return static_cast<int>(n);
}

// Folds A to Z alone and ignores the locale; other bytes pass unchanged.
char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

CString::CString() : m_pchData(g_empty.text) {}

// Delegating to the default constructor first gives m_pchData a valid block, which Assign
// inspects.
CString::CString(const CString& stringSrc) : CString() { Assign(stringSrc.m_pchData, stringSrc.GetLength()); }

// The source is left as a valid empty string, so its destructor does not free the block taken
// here.
CString::CString(CString&& stringSrc) noexcept : m_pchData(stringSrc.m_pchData) { stringSrc.m_pchData = g_empty.text; }

CString::CString(LPCTSTR lpsz) : CString() {
  if (lpsz) Assign(lpsz, checked_length(std::strlen(lpsz)));
}

CString::CString(LPCTSTR lpch, int nLength) : CString() {
  if (lpch && nLength > 0) Assign(lpch, nLength);
}

CString::CString(TCHAR ch, int nRepeat) : CString() {
  if (nRepeat <= 0) return;
  // Moves the string off the shared block before the fill. For a count of 3 it gets capacity 16,
  // three characters and a NUL at index 3.
  Reserve(nRepeat);
  std::memset(m_pchData, ch, static_cast<size_t>(nRepeat));
  m_pchData[nRepeat] = 0;
  header_of(m_pchData)->length = nRepeat;
}

CString::~CString() { release(m_pchData); }

int CString::GetLength() const { return header_of(static_cast<LPCTSTR>(m_pchData))->length; }

BOOL CString::IsEmpty() const { return GetLength() == 0; }

void CString::Empty() {
  release(m_pchData);
  m_pchData = g_empty.text;
}

void CString::Reserve(int nLength) {
  string_header* h = header_of(m_pchData);
  if (nLength <= h->capacity) return;
  // Grows to at least 16 and at least double the old capacity. From empty, a need of 5 gives 16;
  // from 16, a need of 20 gives 32 and a need of 40 gives 40.
  int capacity = nLength < 16 ? 16 : nLength;
  if (h->capacity > 0 && capacity < h->capacity * 2) capacity = h->capacity * 2;
  LPTSTR grown = allocate(capacity);
  // The extra byte copies the NUL as well.
  std::memcpy(grown, m_pchData, static_cast<size_t>(h->length) + 1);
  header_of(grown)->length = h->length;
  release(m_pchData);
  m_pchData = grown;
}

void CString::Assign(LPCTSTR lpch, int nLength) {
  if (nLength == 0) {
    // Keeps the heap block for reuse, but must not write to the shared one.
    if (m_pchData != g_empty.text) {
      m_pchData[0] = 0;
      header_of(m_pchData)->length = 0;
    }
    return;
  }
  if (nLength > header_of(m_pchData)->capacity) {
    LPTSTR fresh = allocate(nLength);  // the source may be this string's own text
    std::memcpy(fresh, lpch, static_cast<size_t>(nLength));
    release(m_pchData);
    m_pchData = fresh;
  } else {
    // memmove, since the source may overlap: assigning a string its own text from index 2 shifts
    // the characters down in place.
    std::memmove(m_pchData, lpch, static_cast<size_t>(nLength));
  }
  m_pchData[nLength] = 0;
  header_of(m_pchData)->length = nLength;
}

void CString::Append(LPCTSTR lpch, int nLength) {
  if (nLength <= 0) return;
  int old = GetLength();
  int total = checked_length(static_cast<size_t>(old) + static_cast<size_t>(nLength));
  if (total > header_of(m_pchData)->capacity) {
    // Doubling keeps repeated appends cheap: a full string of 10 plus 3 gets 20, while 10 plus 15
    // gets 25. The old block is released after both copies for the same reason.
    LPTSTR grown = allocate(total < old * 2 ? old * 2 : total);  // the source may be this string
    std::memcpy(grown, m_pchData, static_cast<size_t>(old));
    std::memcpy(grown + old, lpch, static_cast<size_t>(nLength));
    release(m_pchData);
    m_pchData = grown;
  } else {
    // Appending a string to itself overwrites its NUL here, which does not matter because the
    // length was measured beforehand.
    std::memmove(m_pchData + old, lpch, static_cast<size_t>(nLength));
  }
  m_pchData[total] = 0;
  header_of(m_pchData)->length = total;
}

const CString& CString::operator=(const CString& stringSrc) {
  if (this != &stringSrc) Assign(stringSrc.m_pchData, stringSrc.GetLength());
  return *this;
}

const CString& CString::operator=(CString&& stringSrc) noexcept {
  if (this != &stringSrc) {
    release(m_pchData);
    m_pchData = stringSrc.m_pchData;
    stringSrc.m_pchData = g_empty.text;
  }
  return *this;
}

const CString& CString::operator=(LPCTSTR lpsz) {
  // Null empties the string.
  Assign(lpsz ? lpsz : "", lpsz ? checked_length(std::strlen(lpsz)) : 0);
  return *this;
}

const CString& CString::operator=(TCHAR ch) {
  Assign(&ch, 1);
  return *this;
}

const CString& CString::operator+=(const CString& string) {
  Append(string.m_pchData, string.GetLength());
  return *this;
}

const CString& CString::operator+=(LPCTSTR lpsz) {
  if (lpsz) Append(lpsz, checked_length(std::strlen(lpsz)));
  return *this;
}

const CString& CString::operator+=(TCHAR ch) {
  Append(&ch, 1);
  return *this;
}

void AFX_CDECL CString::Format(LPCTSTR lpszFormat, ...) {
  va_list args;
  va_start(args, lpszFormat);
  va_list again;
  // The first vsnprintf uses up its argument list, so the second pass needs its own copy.
  va_copy(again, args);
  int n = std::vsnprintf(nullptr, 0, lpszFormat, args);
  va_end(args);
  // Zero means the result is empty and a negative value means formatting failed; both leave an
  // empty string.
  if (n <= 0) {
    va_end(again);
    Empty();
    return;
  }
  // Built in a separate string, so the arguments may point into this one's text.
  CString out;
  out.Reserve(n);
  std::vsnprintf(out.m_pchData, static_cast<size_t>(n) + 1, lpszFormat, again);
  va_end(again);
  header_of(out.m_pchData)->length = n;
  *this = std::move(out);
}

// Converts in two passes, first to count and then to fill. The count excludes a terminator because
// the length is passed explicitly; SysAllocStringLen adds its own. An empty string gives an empty
// BSTR, null means the allocation failed, and the caller frees the result with SysFreeString.
BSTR CString::AllocSysString() const {
  int length = GetLength();
  int size = length ? ::MultiByteToWideChar(CP_ACP, 0, m_pchData, length, nullptr, 0) : 0;
  BSTR text = ::SysAllocStringLen(nullptr, static_cast<UINT>(size > 0 ? size : 0));
  if (text && size > 0) ::MultiByteToWideChar(CP_ACP, 0, m_pchData, length, text, size);
  return text;
}

BOOL CString::LoadString(UINT nID) {
  HINSTANCE instance = AfxGetResourceHandle();
  for (int size = 256;; size *= 2) {
    LPTSTR buffer = GetBuffer(size - 1);
    int n = ::LoadStringA(instance, nID, buffer, size);
    // A result that fills the buffer may have been cut off, so it is tried again at double size:
    // 255 characters at size 256 lead to a try at 512. The growth ends at 65536, where the text is
    // taken as it is.
    if (n < size - 1 || size >= (1 << 16)) {
      ReleaseBuffer(n > 0 ? n : 0);
      return n > 0;
    }
  }
}

LPTSTR CString::GetBuffer(int nMinBufLength) {
  // A request shorter than the current text is raised to its length, so the existing characters
  // survive.
  if (nMinBufLength < GetLength()) nMinBufLength = GetLength();
  if (nMinBufLength == 0 && m_pchData == g_empty.text) nMinBufLength = 1;  // never hand out the shared block
  Reserve(nMinBufLength);
  return m_pchData;
}

void CString::ReleaseBuffer(int nNewLength) {
  // Writing a NUL or a length here would change the block that empty strings share.
  if (m_pchData == g_empty.text) return;
  int capacity = header_of(m_pchData)->capacity;
  // A negative length means count up to the NUL; the search stops at the capacity if there is
  // none.
  if (nNewLength < 0) nNewLength = checked_length(strnlen(m_pchData, static_cast<size_t>(capacity)));
  if (nNewLength > capacity) nNewLength = capacity;
  m_pchData[nNewLength] = 0;
  header_of(m_pchData)->length = nNewLength;
}

int CString::Find(TCHAR ch) const { return Find(ch, 0); }

int CString::Find(TCHAR ch, int nStart) const {
  if (nStart < 0 || nStart >= GetLength()) return -1;
  const void* hit = std::memchr(m_pchData + nStart, ch, static_cast<size_t>(GetLength() - nStart));
  // The index counts from the start of the string, not from nStart.
  return hit ? static_cast<int>(static_cast<LPCTSTR>(hit) - m_pchData) : -1;
}

int CString::Find(LPCTSTR lpszSub) const { return Find(lpszSub, 0); }

int CString::Find(LPCTSTR lpszSub, int nStart) const {
  // A start equal to the length is accepted, so an empty substring is found at the end. The
  // character search refuses that start.
  if (!lpszSub || nStart < 0 || nStart > GetLength()) return -1;
  LPCTSTR hit = std::strstr(m_pchData + nStart, lpszSub);
  return hit ? static_cast<int>(hit - m_pchData) : -1;
}

CString CString::Left(int nCount) const {
  if (nCount < 0) nCount = 0;
  if (nCount > GetLength()) nCount = GetLength();
  return CString(m_pchData, nCount);
}

// Passes the full length as the count and lets the other overload trim it.
CString CString::Mid(int nFirst) const { return Mid(nFirst, GetLength()); }

CString CString::Mid(int nFirst, int nCount) const {
  if (nFirst < 0) nFirst = 0;
  if (nFirst > GetLength()) nFirst = GetLength();
  if (nCount < 0) nCount = 0;
  // Compares with the remainder instead of adding, so a huge count cannot overflow. For "abcdef",
  // Mid(4, 10) trims 10 to 2 and returns "ef".
  if (nCount > GetLength() - nFirst) nCount = GetLength() - nFirst;
  return CString(m_pchData + nFirst, nCount);
}

CString& CString::MakeLower() {
  // An empty string runs no iteration, so the shared block is not written.
  for (int i = 0; i < GetLength(); ++i) m_pchData[i] = ascii_lower(m_pchData[i]);
  return *this;
}

int CString::Compare(LPCTSTR lpsz) const { return std::strcmp(m_pchData, lpsz ? lpsz : ""); }

int CString::CompareNoCase(LPCTSTR lpsz) const {
  if (!lpsz) lpsz = "";
  for (LPCTSTR a = m_pchData;; ++a, ++lpsz) {
    // Compared as unsigned, so bytes above 0x7F sort after ASCII. The NUL takes part as the
    // smallest value: "ab" against "abc" compares 0 with 'c' and returns -1.
    unsigned char x = static_cast<unsigned char>(ascii_lower(*a));
    unsigned char y = static_cast<unsigned char>(ascii_lower(*lpsz));
    if (x != y) return x < y ? -1 : 1;
    if (!x) return 0;
  }
}
