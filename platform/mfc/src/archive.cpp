// CArchive: numbers stored into and loaded from a file, little-endian.
#include <afx.h>

// Moves integers between memory and a CFile in a fixed byte order, whatever the processor's own.
// The operators turn a value into bytes and pass them through StoreBytes or LoadBytes to Write or
// Read, which check the archive's direction. The archive only borrows the file: Close and Abort
// drop the pointer and leave the CFile itself open.
CArchive::CArchive(CFile* pFile, UINT nMode, int, void*) : m_nMode(nMode), m_pFile(pFile) {}

CArchive::~CArchive() {
  if (!m_pFile) return;
  if (m_nMode & bNoFlushOnDelete) {
    Abort();
    return;
  }
  try {
    Close();
  } catch (CException* e) {
    e->Delete();  // a destructor throws nothing
  }
}

UINT CArchive::Read(void* lpBuf, UINT nMax) {
  // The direction is checked before the file, so a wrong-way call throws even after Close; a
  // right-way read without a file returns 0.
  if (!IsLoading()) AfxThrowArchiveException(CArchiveException::writeOnly);
  return m_pFile ? m_pFile->Read(lpBuf, nMax) : 0;
}

void CArchive::Write(const void* lpBuf, UINT nMax) {
  if (!IsStoring()) AfxThrowArchiveException(CArchiveException::readOnly);
  if (m_pFile) m_pFile->Write(lpBuf, nMax);
}

// Values go straight to the file, so a flush has nothing of the archive's
// own to write.
void CArchive::Flush() {}

void CArchive::Close() {
  Flush();
  m_pFile = nullptr;
}

void CArchive::Abort() {
  m_pFile = nullptr;
}

void CArchive::StoreBytes(const void* data, UINT size) {
  Write(data, size);
}

void CArchive::LoadBytes(void* data, UINT size) {
  // A short read throws, including the 0 bytes of an archive already closed; data may then be
  // partly filled.
  if (Read(data, size) != size)
    AfxThrowArchiveException(CArchiveException::endOfFile, m_pFile ? (LPCTSTR)m_pFile->GetFilePath() : nullptr);
}

namespace {

template <class T>
void to_little_endian(T value, BYTE* out) {
  // Lowest byte first: the WORD 0x1234 is written as 34 12. Widening to 64 bits keeps each shift
  // within the operand's width.
  for (size_t i = 0; i < sizeof(T); ++i) out[i] = static_cast<BYTE>(static_cast<uint64_t>(value) >> (8 * i));
}

template <class T>
T from_little_endian(const BYTE* in) {
  uint64_t value = 0;
  for (size_t i = 0; i < sizeof(T); ++i) value |= static_cast<uint64_t>(in[i]) << (8 * i);
  return static_cast<T>(value);
}

}  // namespace

CArchive& CArchive::operator<<(BYTE by) {
  StoreBytes(&by, 1);
  return *this;
}

CArchive& CArchive::operator<<(WORD w) {
  BYTE bytes[2];
  to_little_endian(w, bytes);
  StoreBytes(bytes, sizeof bytes);
  return *this;
}

CArchive& CArchive::operator<<(LONG l) {
  // Signed values travel as their unsigned bits: -2 is stored as FE FF FF FF and loads as -2
  // again.
  return *this << static_cast<DWORD>(l);
}

CArchive& CArchive::operator<<(DWORD dw) {
  BYTE bytes[4];
  to_little_endian(dw, bytes);
  StoreBytes(bytes, sizeof bytes);
  return *this;
}

CArchive& CArchive::operator>>(BYTE& by) {
  LoadBytes(&by, 1);
  return *this;
}

CArchive& CArchive::operator>>(WORD& w) {
  BYTE bytes[2];
  LoadBytes(bytes, sizeof bytes);
  w = from_little_endian<WORD>(bytes);
  return *this;
}

CArchive& CArchive::operator>>(LONG& l) {
  DWORD value = 0;
  *this >> value;
  l = static_cast<LONG>(value);
  return *this;
}

CArchive& CArchive::operator>>(DWORD& dw) {
  BYTE bytes[4];
  // Loading into a local buffer first leaves dw untouched when LoadBytes throws.
  LoadBytes(bytes, sizeof bytes);
  dw = from_little_endian<DWORD>(bytes);
  return *this;
}
