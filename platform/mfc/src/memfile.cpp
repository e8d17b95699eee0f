// CMemFile: a file in a block of memory that grows in steps.
#include <afx.h>

#include <cstdlib>
#include <cstring>
#include <limits>

IMPLEMENT_DYNAMIC(CMemFile, CFile)

CMemFile::CMemFile(UINT nGrowBytes) : m_nGrowBytes(nGrowBytes) {}

CMemFile::CMemFile(BYTE* lpBuffer, UINT nBufferSize, UINT nGrowBytes) : m_nGrowBytes(nGrowBytes) {
  Attach(lpBuffer, nBufferSize, nGrowBytes);
}

CMemFile::~CMemFile() {
  Close();
}

void CMemFile::Attach(BYTE* lpBuffer, UINT nBufferSize, UINT nGrowBytes) {
  Close();
  m_lpBuffer = lpBuffer;
  m_nBufferSize = nBufferSize;
  m_nGrowBytes = nGrowBytes;
  m_nFileSize = nGrowBytes == 0 ? nBufferSize : 0;
  m_nPosition = 0;
  m_bAutoDelete = FALSE;
}

BYTE* CMemFile::Detach() {
  BYTE* block = m_lpBuffer;
  m_lpBuffer = nullptr;
  m_nBufferSize = m_nFileSize = m_nPosition = 0;
  m_bAutoDelete = TRUE;
  return block;
}

BOOL CMemFile::Open(LPCTSTR, UINT, CFileException* pError) {
  // A file in memory has no name to open.
  if (pError) pError->m_cause = CFileException::genericException;
  return FALSE;
}

UINT CMemFile::Read(void* lpBuf, UINT nCount) {
  if (m_nPosition >= m_nFileSize || nCount == 0) return 0;
  const SIZE_T left = m_nFileSize - m_nPosition;
  const UINT n = left < nCount ? static_cast<UINT>(left) : nCount;
  std::memcpy(lpBuf, m_lpBuffer + m_nPosition, n);
  m_nPosition += n;
  return n;
}

void CMemFile::Write(const void* lpBuf, UINT nCount) {
  if (nCount == 0) return;
  if (m_nPosition > std::numeric_limits<SIZE_T>::max() - nCount) AfxThrowMemoryException();
  const SIZE_T end = m_nPosition + nCount;
  if (end > m_nBufferSize) GrowFile(end);
  // Bytes between the old end and a position sought past it read as zeros.
  if (m_nPosition > m_nFileSize) std::memset(m_lpBuffer + m_nFileSize, 0, m_nPosition - m_nFileSize);
  std::memcpy(m_lpBuffer + m_nPosition, lpBuf, nCount);
  m_nPosition = end;
  if (end > m_nFileSize) m_nFileSize = end;
}

ULONGLONG CMemFile::Seek(LONGLONG lOff, UINT nFrom) {
  LONGLONG base = 0;
  if (nFrom == current) base = static_cast<LONGLONG>(m_nPosition);
  else if (nFrom == end) base = static_cast<LONGLONG>(m_nFileSize);
  else if (nFrom != begin) AfxThrowFileException(CFileException::badSeek);
  const LONGLONG target = base + lOff;
  if (target < 0) AfxThrowFileException(CFileException::badSeek, ERROR_NEGATIVE_SEEK);
  m_nPosition = static_cast<SIZE_T>(target);
  return static_cast<ULONGLONG>(target);
}

void CMemFile::Close() {
  if (m_bAutoDelete) std::free(m_lpBuffer);
  m_lpBuffer = nullptr;
  m_nBufferSize = m_nFileSize = m_nPosition = 0;
  m_bAutoDelete = TRUE;
}

// Room for at least dwNewLen bytes, a whole number of steps; a block the
// caller handed in is copied into memory of the file's own and left alone.
void CMemFile::GrowFile(SIZE_T dwNewLen) {
  if (m_nGrowBytes == 0) AfxThrowMemoryException();
  SIZE_T size = m_nBufferSize;
  while (size < dwNewLen) {
    if (size > std::numeric_limits<SIZE_T>::max() - m_nGrowBytes) AfxThrowMemoryException();
    size += m_nGrowBytes;
  }
  BYTE* grown = m_bAutoDelete ? static_cast<BYTE*>(std::realloc(m_lpBuffer, size))
                              : static_cast<BYTE*>(std::malloc(size));
  if (!grown) AfxThrowMemoryException();
  if (!m_bAutoDelete && m_nFileSize) std::memcpy(grown, m_lpBuffer, m_nFileSize);
  m_lpBuffer = grown;
  m_nBufferSize = size;
  m_bAutoDelete = TRUE;
}
