// CFile over the platform's file handles, and the exceptions of files,
// archives and memory.
#include <afx.h>

// Opens, reads, writes and seeks files through one platform handle, and reports failures as
// exceptions that carry a cause and the system error. Open differs: it returns FALSE and fills the
// caller's CFileException, from which the opening constructor throws. hFileNull marks a closed
// object, and Open, Close, Abort and the destructor rely on it so that a handle is closed once.
// The Afx throw functions allocate the exception on the heap, so the code that catches it must
// Delete it.
IMPLEMENT_DYNAMIC(CMemoryException, CException)
IMPLEMENT_DYNAMIC(CFileException, CException)
IMPLEMENT_DYNAMIC(CArchiveException, CException)
IMPLEMENT_DYNAMIC(CFile, CObject)

CFileException::CFileException(int cause, LONG lOsError, LPCTSTR lpszArchiveName)
    : m_cause(cause), m_lOsError(lOsError), m_strFileName(lpszArchiveName) {}

// Several system codes can share one cause, as both disk-full codes do; codes not listed become
// genericException, and only m_lOsError keeps the detail.
int PASCAL CFileException::OsErrorToException(LONG lOsError) {
  switch (static_cast<DWORD>(lOsError)) {
    case NO_ERROR: return none;
    case ERROR_FILE_NOT_FOUND: return fileNotFound;
    case ERROR_PATH_NOT_FOUND: return badPath;
    case ERROR_TOO_MANY_OPEN_FILES: return tooManyOpenFiles;
    case ERROR_ACCESS_DENIED: return accessDenied;
    case ERROR_INVALID_HANDLE: return invalidFile;
    case ERROR_SHARING_VIOLATION: return sharingViolation;
    case ERROR_LOCK_VIOLATION: return lockViolation;
    case ERROR_HANDLE_DISK_FULL:
    case ERROR_DISK_FULL: return diskFull;
    case ERROR_NEGATIVE_SEEK: return badSeek;
    case ERROR_HANDLE_EOF: return endOfFile;
    default: return genericException;
  }
}

CArchiveException::CArchiveException(int cause, LPCTSTR lpszArchiveName)
    : m_cause(cause), m_strFileName(lpszArchiveName) {}

void AFXAPI AfxThrowMemoryException() { throw new CMemoryException; }

void AFXAPI AfxThrowFileException(int cause, LONG lOsError, LPCTSTR lpszFileName) {
  throw new CFileException(cause, lOsError, lpszFileName);
}

void AFXAPI AfxThrowArchiveException(int cause, LPCTSTR lpszArchiveName) {
  throw new CArchiveException(cause, lpszArchiveName);
}

namespace {

[[noreturn]] void throw_last_error(LPCTSTR name) {
  // Read before anything else can call the platform and overwrite the thread's last error.
  const LONG error = static_cast<LONG>(GetLastError());
  AfxThrowFileException(CFileException::OsErrorToException(error), error, name);
}

DWORD share_of(UINT flags) {
  switch (flags & 0x70) {
    case CFile::shareExclusive: return 0;
    case CFile::shareDenyWrite: return FILE_SHARE_READ;
    case CFile::shareDenyRead: return FILE_SHARE_WRITE;
    default: return FILE_SHARE_READ | FILE_SHARE_WRITE;  // shareDenyNone, shareCompat
  }
}

DWORD access_of(UINT flags) {
  switch (flags & 3) {
    case CFile::modeWrite: return GENERIC_WRITE;
    case CFile::modeReadWrite: return GENERIC_READ | GENERIC_WRITE;
    default: return GENERIC_READ;
  }
}

DWORD creation_of(UINT flags) {
  // modeNoTruncate counts only together with modeCreate: with both, an existing file keeps its
  // contents; with modeCreate alone it is emptied.
  if (!(flags & CFile::modeCreate)) return OPEN_EXISTING;
  return (flags & CFile::modeNoTruncate) ? OPEN_ALWAYS : CREATE_ALWAYS;
}

}  // namespace

const HANDLE CFile::hFileNull = INVALID_HANDLE_VALUE;

CFile::CFile() : m_hFile(hFileNull) {}

// The object takes over the handle: its destructor closes it unless Close or Abort did so earlier.
CFile::CFile(HANDLE hFile) : m_hFile(hFile) {}

CFile::CFile(LPCTSTR lpszFileName, UINT nOpenFlags) : m_hFile(hFileNull) {
  CFileException error;
  if (!Open(lpszFileName, nOpenFlags, &error))
    AfxThrowFileException(error.m_cause, error.m_lOsError, error.m_strFileName);
}

CFile::~CFile() {
  if (m_hFile != hFileNull) Abort();
}

BOOL CFile::Open(LPCTSTR lpszFileName, UINT nOpenFlags, CFileException* pError) {
  // Reopening drops the file held so far, without reporting a failure to close it.
  if (m_hFile != hFileNull) Abort();
  m_strFileName = lpszFileName;
  const HANDLE file = CreateFileA(lpszFileName, access_of(nOpenFlags), share_of(nOpenFlags), nullptr,
                                  creation_of(nOpenFlags), FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    if (pError) {
      pError->m_lOsError = static_cast<LONG>(GetLastError());
      pError->m_cause = CFileException::OsErrorToException(pError->m_lOsError);
      pError->m_strFileName = lpszFileName;
    }
    return FALSE;
  }
  m_hFile = file;
  return TRUE;
}

UINT CFile::Read(void* lpBuf, UINT nCount) {
  if (nCount == 0) return 0;
  DWORD read = 0;
  if (!ReadFile(m_hFile, lpBuf, nCount, &read, nullptr)) throw_last_error(m_strFileName);
  // At the end of a file this is less than nCount, down to 0, and no exception is thrown.
  return read;
}

void CFile::Write(const void* lpBuf, UINT nCount) {
  if (nCount == 0) return;
  DWORD written = 0;
  if (!WriteFile(m_hFile, lpBuf, nCount, &written, nullptr)) throw_last_error(m_strFileName);
  // A short write that the platform reports as a success counts as a full disk; -1 is passed in
  // place of a system error code.
  if (written < nCount) AfxThrowFileException(CFileException::diskFull, -1, m_strFileName);
}

ULONGLONG CFile::Seek(LONGLONG lOff, UINT nFrom) {
  LARGE_INTEGER distance{};
  distance.QuadPart = lOff;
  LARGE_INTEGER position{};
  if (!SetFilePointerEx(m_hFile, distance, &position, nFrom)) throw_last_error(m_strFileName);
  return static_cast<ULONGLONG>(position.QuadPart);
}

ULONGLONG CFile::GetLength() const {
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(m_hFile, &size)) throw_last_error(m_strFileName);
  return static_cast<ULONGLONG>(size.QuadPart);
}

ULONGLONG CFile::GetPosition() const {
  LARGE_INTEGER position{};
  // Moving by zero from the current place reports the position without changing it.
  if (!SetFilePointerEx(m_hFile, LARGE_INTEGER{}, &position, FILE_CURRENT)) throw_last_error(m_strFileName);
  return static_cast<ULONGLONG>(position.QuadPart);
}

void CFile::Flush() {
  if (m_hFile != hFileNull && !FlushFileBuffers(m_hFile)) throw_last_error(m_strFileName);
}

void CFile::Close() {
  const HANDLE file = m_hFile;
  // Cleared before CloseHandle, so that if closing fails and throws, the object is already closed
  // and the destructor does not try the handle again.
  m_hFile = hFileNull;
  m_strFileName.Empty();
  if (file != hFileNull && !CloseHandle(file)) throw_last_error(nullptr);
}

// Unlike Close it ignores a failure to close, which lets the destructor use it.
void CFile::Abort() {
  if (m_hFile != hFileNull) CloseHandle(m_hFile);
  m_hFile = hFileNull;
  m_strFileName.Empty();
}
