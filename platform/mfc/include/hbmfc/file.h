// The class library's files and archives: CFile over a platform file handle,
// CMemFile in memory, CArchive writing and reading numbers through either,
// and the exceptions they throw. Included by <afx.h>; the plug-ins' archive
// forms of their settings use them.
#pragma once

// ---------------------------------------------------------------------------
// Exceptions of files, archives and memory, thrown as pointers.

class AFX_CLASS_EXPORT CMemoryException : public CException {
  DECLARE_DYNAMIC(CMemoryException)
 public:
  CMemoryException() = default;
};

class AFX_CLASS_EXPORT CFileException : public CException {
  DECLARE_DYNAMIC(CFileException)
 public:
  enum {
    none,
    genericException,
    fileNotFound,
    badPath,
    tooManyOpenFiles,
    accessDenied,
    invalidFile,
    removeCurrentDir,
    directoryFull,
    badSeek,
    hardIO,
    sharingViolation,
    lockViolation,
    diskFull,
    endOfFile
  };
  explicit CFileException(int cause = none, LONG lOsError = -1, LPCTSTR lpszArchiveName = NULL);
  // The cause that a platform error code stands for.
  static int PASCAL OsErrorToException(LONG lOsError);

  int m_cause;
  LONG m_lOsError;
  CString m_strFileName;
};

class AFX_CLASS_EXPORT CArchiveException : public CException {
  DECLARE_DYNAMIC(CArchiveException)
 public:
  enum { none, genericException, readOnly, endOfFile, writeOnly, badIndex, badClass, badSchema };
  explicit CArchiveException(int cause = none, LPCTSTR lpszArchiveName = NULL);

  int m_cause;
  CString m_strFileName;
};

[[noreturn]] AFX_API void AFXAPI AfxThrowMemoryException();
[[noreturn]] AFX_API void AFXAPI AfxThrowFileException(int cause, LONG lOsError = -1, LPCTSTR lpszFileName = NULL);
[[noreturn]] AFX_API void AFXAPI AfxThrowArchiveException(int cause, LPCTSTR lpszArchiveName = NULL);

// ---------------------------------------------------------------------------
// CFile: a file of the platform, through its handle. Failures throw
// CFileException, except Open, which answers FALSE.

class AFX_CLASS_EXPORT CFile : public CObject {
  DECLARE_DYNAMIC(CFile)
 public:
  enum OpenFlags {
    modeRead = 0x0000,
    modeWrite = 0x0001,
    modeReadWrite = 0x0002,
    shareCompat = 0x0000,
    shareExclusive = 0x0010,
    shareDenyWrite = 0x0020,
    shareDenyRead = 0x0030,
    shareDenyNone = 0x0040,
    modeNoInherit = 0x0080,
    modeCreate = 0x1000,
    modeNoTruncate = 0x2000,
    typeText = 0x4000,
    typeBinary = 0x8000
  };
  enum SeekPosition { begin = 0x0, current = 0x1, end = 0x2 };
  static const HANDLE hFileNull;

  CFile();
  // Takes the handle over: Close closes it.
  explicit CFile(HANDLE hFile);
  // Opens the file or throws CFileException.
  CFile(LPCTSTR lpszFileName, UINT nOpenFlags);
  ~CFile() override;

  virtual BOOL Open(LPCTSTR lpszFileName, UINT nOpenFlags, CFileException* pError = NULL);
  virtual UINT Read(void* lpBuf, UINT nCount);
  virtual void Write(const void* lpBuf, UINT nCount);
  virtual ULONGLONG Seek(LONGLONG lOff, UINT nFrom);
  void SeekToBegin() { Seek(0, begin); }
  ULONGLONG SeekToEnd() { return Seek(0, end); }
  virtual ULONGLONG GetLength() const;
  virtual ULONGLONG GetPosition() const;
  virtual void Flush();
  virtual void Close();
  // Closes without throwing.
  virtual void Abort();
  CString GetFilePath() const { return m_strFileName; }

  HANDLE m_hFile;

 protected:
  CString m_strFileName;
};

// ---------------------------------------------------------------------------
// CMemFile: a file in memory. Its own memory grows by nGrowBytes steps and is
// freed at Close; a block handed in with nGrowBytes 0 is the file's fixed
// content, and writing past its end throws CMemoryException.

class AFX_CLASS_EXPORT CMemFile : public CFile {
  DECLARE_DYNAMIC(CMemFile)
 public:
  explicit CMemFile(UINT nGrowBytes = 1024);
  CMemFile(BYTE* lpBuffer, UINT nBufferSize, UINT nGrowBytes = 0);
  ~CMemFile() override;

  // Uses the caller's block, which stays the caller's: with nGrowBytes 0 its
  // bytes are the file; otherwise the file starts empty in it, and grows
  // into memory of its own once it outgrows the block.
  void Attach(BYTE* lpBuffer, UINT nBufferSize, UINT nGrowBytes = 0);
  // Hands the memory over (the file's own is then the caller's, to free
  // with free()) and leaves the file empty.
  BYTE* Detach();

  BOOL Open(LPCTSTR lpszFileName, UINT nOpenFlags, CFileException* pError = NULL) override;
  UINT Read(void* lpBuf, UINT nCount) override;
  void Write(const void* lpBuf, UINT nCount) override;
  ULONGLONG Seek(LONGLONG lOff, UINT nFrom) override;
  ULONGLONG GetLength() const override { return m_nFileSize; }
  ULONGLONG GetPosition() const override { return m_nPosition; }
  void Flush() override {}
  void Close() override;
  void Abort() override { Close(); }

 protected:
  void GrowFile(SIZE_T dwNewLen);

  UINT m_nGrowBytes;
  SIZE_T m_nPosition = 0;
  SIZE_T m_nBufferSize = 0;
  SIZE_T m_nFileSize = 0;
  BYTE* m_lpBuffer = nullptr;
  BOOL m_bAutoDelete = TRUE;  // the memory is the file's own
};

// ---------------------------------------------------------------------------
// CArchive: values stored into or loaded from a file, little-endian. A load
// that the file's data does not cover throws CArchiveException endOfFile;
// storing into a loading archive readOnly, loading from a storing one
// writeOnly.

class AFX_CLASS_EXPORT CArchive {
 public:
  enum Mode { store = 0, load = 1, bNoFlushOnDelete = 2, bNoByteSwap = 4 };

  CArchive(CFile* pFile, UINT nMode, int nBufSize = 4096, void* lpBuf = NULL);
  // Closes the archive unless it was made with bNoFlushOnDelete.
  ~CArchive();
  CArchive(const CArchive&) = delete;
  CArchive& operator=(const CArchive&) = delete;

  BOOL IsLoading() const { return (m_nMode & load) != 0; }
  BOOL IsStoring() const { return (m_nMode & load) == 0; }
  CFile* GetFile() const { return m_pFile; }
  // The bytes read: fewer at the end of the data, without an exception.
  UINT Read(void* lpBuf, UINT nMax);
  void Write(const void* lpBuf, UINT nMax);
  void Flush();
  // Lets the file go (flushed); the file itself stays open.
  void Close();
  void Abort();

  CArchive& operator<<(BYTE by);
  CArchive& operator<<(WORD w);
  // LONG is the platform's int: this one stores an int too.
  CArchive& operator<<(LONG l);
  CArchive& operator<<(DWORD dw);
  CArchive& operator>>(BYTE& by);
  CArchive& operator>>(WORD& w);
  CArchive& operator>>(LONG& l);
  CArchive& operator>>(DWORD& dw);

 protected:
  void StoreBytes(const void* data, UINT size);
  void LoadBytes(void* data, UINT size);

  UINT m_nMode;
  CFile* m_pFile;
};
