// BSTR: a 4-byte byte count, the UTF-16 text, a NUL the count leaves out.
// The BSTR points at the text.
#include <cstdlib>
#include <cstring>

#include "win/kernel.h"
#include "win/oleauto.h"

namespace {

BSTR alloc_bytes(const void* data, UINT bytes) {
  // Room for the count, the bytes and a wide NUL (and one more byte so an
  // odd count still ends in a whole NUL character).
  auto* block = static_cast<char*>(std::malloc(sizeof(uint32_t) + size_t(bytes) + 3));
  if (!block) return nullptr;
  uint32_t count = bytes;
  std::memcpy(block, &count, sizeof count);
  char* text = block + sizeof(uint32_t);
  if (data)
    std::memcpy(text, data, bytes);
  else
    std::memset(text, 0, bytes);
  std::memset(text + bytes, 0, 3);
  return reinterpret_cast<BSTR>(text);
}

char* block_of(BSTR b) { return reinterpret_cast<char*>(b) - sizeof(uint32_t); }

}  // namespace

BSTR SysAllocStringLen(const OLECHAR* strIn, UINT ui) {
  if (ui > (UINT(-1) - 8) / 2) return nullptr;
  return alloc_bytes(strIn, ui * UINT(sizeof(OLECHAR)));
}

BSTR SysAllocString(const OLECHAR* psz) {
  if (!psz) return nullptr;
  return SysAllocStringLen(psz, UINT(lstrlenW(psz)));
}

BSTR SysAllocStringByteLen(LPCSTR psz, UINT len) {
  if (len > UINT(-1) - 8) return nullptr;
  return alloc_bytes(psz, len);
}

INT SysReAllocString(BSTR* pbstr, const OLECHAR* psz) {
  if (!pbstr) return FALSE;
  BSTR fresh = SysAllocString(psz);
  if (psz && !fresh) return FALSE;
  SysFreeString(*pbstr);
  *pbstr = fresh;
  return TRUE;
}

void SysFreeString(BSTR bstrString) {
  if (bstrString) std::free(block_of(bstrString));
}

UINT SysStringByteLen(BSTR bstr) {
  if (!bstr) return 0;
  uint32_t count;
  std::memcpy(&count, block_of(bstr), sizeof count);
  return count;
}

UINT SysStringLen(BSTR pbstr) { return SysStringByteLen(pbstr) / UINT(sizeof(OLECHAR)); }
