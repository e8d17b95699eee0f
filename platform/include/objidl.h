// Object interfaces of COM: streams, persistence, data objects and their
// advise sinks, with the platform's identifiers and slot orders. Used by the
// OLE functions (<ole2.h>), controls and their containers, and snap-ins.
#pragma once

#include "win/types.h"
#include "win/errors.h"
#include "win/com.h"
#include "win/user.h"

// Declares the COM interfaces and records through which objects exchange bytes, save themselves
// and pass data. A FORMATETC says what is wanted and how it may travel, IDataObject answers with a
// STGMEDIUM that carries it, and an IAdviseSink registered through DAdvise hears of later changes.
// Streams serve both as a medium for such transfers and as the store that IPersistStream loads
// from and saves to. Method order and record layout are a binary contract, so members must be
// neither moved nor inserted.
struct IMoniker;
struct IStorage;
struct IEnumFORMATETC;

typedef WORD CLIPFORMAT;
typedef CLIPFORMAT* LPCLIPFORMAT;
typedef HANDLE HMETAFILEPICT;
typedef HANDLE HENHMETAFILE;

typedef struct _RECTL { LONG left, top, right, bottom; } RECTL, *PRECTL, *LPRECTL;
typedef const RECTL* LPCRECTL;
typedef struct _POINTL { LONG x, y; } POINTL, *PPOINTL;
typedef struct tagSIZEL { LONG cx, cy; } SIZEL, *PSIZEL, *LPSIZEL;

typedef struct tagPALETTEENTRY { BYTE peRed, peGreen, peBlue, peFlags; } PALETTEENTRY;
typedef struct tagLOGPALETTE {
  WORD palVersion;
  WORD palNumEntries;
  // The first of palNumEntries entries that run on past the end of the record. The size to
  // allocate is 4 bytes of header plus 4 per entry: 4 + 256 * 4 = 1028 for 256 colours.
  PALETTEENTRY palPalEntry[1];
} LOGPALETTE, *LPLOGPALETTE;

// A variable-length record of tdSize bytes in all. The four offsets count from the start of the
// record, not from tdData, and zero means that the part is absent.
typedef struct tagDVTARGETDEVICE {
  DWORD tdSize;
  WORD tdDriverNameOffset;
  WORD tdDeviceNameOffset;
  WORD tdPortNameOffset;
  WORD tdExtDevmodeOffset;
  BYTE tdData[1];
} DVTARGETDEVICE;

typedef enum tagDVASPECT {
  DVASPECT_CONTENT = 1,
  DVASPECT_THUMBNAIL = 2,
  DVASPECT_ICON = 4,
  DVASPECT_DOCPRINT = 8,
} DVASPECT;

// Bit values, so that a FORMATETC can offer a choice: TYMED_HGLOBAL | TYMED_ISTREAM = 5 accepts
// either. A STGMEDIUM names exactly one, the medium really used.
typedef enum tagTYMED {
  TYMED_NULL = 0,
  TYMED_HGLOBAL = 1,
  TYMED_FILE = 2,
  TYMED_ISTREAM = 4,
  TYMED_ISTORAGE = 8,
  TYMED_GDI = 16,
  TYMED_MFPICT = 32,
  TYMED_ENHMF = 64,
} TYMED;

typedef enum tagADVF {
  ADVF_NODATA = 1,
  ADVF_PRIMEFIRST = 2,
  ADVF_ONLYONCE = 4,
  ADVF_DATAONSTOP = 64,
} ADVF;

typedef enum tagDATADIR { DATADIR_GET = 1, DATADIR_SET = 2 } DATADIR;

typedef struct tagFORMATETC {
  CLIPFORMAT cfFormat;
  // NULL when the data does not depend on a target device.
  DVTARGETDEVICE* ptd;
  DWORD dwAspect;
  // -1 asks for the whole of the data, the usual value for content.
  LONG lindex;
  DWORD tymed;
} FORMATETC, *LPFORMATETC;

// tymed says which union member is valid and must be read first. ReleaseStgMedium frees the medium
// according to it.
typedef struct tagSTGMEDIUM {
  DWORD tymed;
  union {
    HBITMAP hBitmap;
    HMETAFILEPICT hMetaFilePict;
    HENHMETAFILE hEnhMetaFile;
    HGLOBAL hGlobal;
    LPOLESTR lpszFileName;
    // Written with "struct" because IStream is defined further down; this use introduces the name.
    struct IStream* pstm;
    IStorage* pstg;
  };
  // Decides who frees the medium. When NULL, the receiver frees the contents; otherwise the
  // provider keeps control, and ReleaseStgMedium calls Release on this object.
  IUnknown* pUnkForRelease;
} STGMEDIUM, *LPSTGMEDIUM;

// Streams.
typedef enum tagSTREAM_SEEK { STREAM_SEEK_SET = 0, STREAM_SEEK_CUR = 1, STREAM_SEEK_END = 2 } STREAM_SEEK;
typedef enum tagSTGTY { STGTY_STORAGE = 1, STGTY_STREAM = 2, STGTY_LOCKBYTES = 3, STGTY_PROPERTY = 4 } STGTY;
// STATFLAG_NONAME tells Stat to leave pwcsName out. Without it the caller receives an allocated
// name and must free it with CoTaskMemFree.
typedef enum tagSTATFLAG { STATFLAG_DEFAULT = 0, STATFLAG_NONAME = 1, STATFLAG_NOOPEN = 2 } STATFLAG;

// Access modes are values, not independent bits. STGM_READ is zero and cannot be tested with &,
// and STGM_READWRITE is 2, not the 1 that READ | WRITE gives.
#define STGM_READ 0x00000000L
#define STGM_WRITE 0x00000001L
#define STGM_READWRITE 0x00000002L

// The low word is a Win32 error code: 0x80030002 holds 2, file not found, and 0x80030070 holds
// 0x70 = 112, disk full. The cast makes the value negative, which FAILED tests for.
#define STG_E_INVALIDFUNCTION ((HRESULT)0x80030001L)
#define STG_E_FILENOTFOUND ((HRESULT)0x80030002L)
#define STG_E_WRITEFAULT ((HRESULT)0x8003001DL)
#define STG_E_INSUFFICIENTMEMORY ((HRESULT)0x80030008L)
#define STG_E_INVALIDPOINTER ((HRESULT)0x80030009L)
#define STG_E_INVALIDPARAMETER ((HRESULT)0x80030057L)
#define STG_E_MEDIUMFULL ((HRESULT)0x80030070L)

typedef struct tagSTATSTG {
  LPOLESTR pwcsName;
  DWORD type;
  ULARGE_INTEGER cbSize;
  FILETIME mtime;
  FILETIME ctime;
  FILETIME atime;
  DWORD grfMode;
  DWORD grfLocksSupported;
  CLSID clsid;
  DWORD grfStateBits;
  DWORD reserved;
} STATSTG;

struct ISequentialStream : public IUnknown {
  // May deliver fewer bytes than cb at the end of the stream and still report success, so the
  // caller has to look at *pcbRead.
  virtual HRESULT STDMETHODCALLTYPE Read(void* pv, ULONG cb, ULONG* pcbRead) = 0;
  virtual HRESULT STDMETHODCALLTYPE Write(const void* pv, ULONG cb, ULONG* pcbWritten) = 0;
};

struct IStream : public ISequentialStream {
  // dlibMove is signed for moves from the current position or the end. A move of 0 with
  // STREAM_SEEK_CUR changes nothing and reports the position in *plibNewPosition.
  virtual HRESULT STDMETHODCALLTYPE Seek(LARGE_INTEGER dlibMove, DWORD dwOrigin, ULARGE_INTEGER* plibNewPosition) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetSize(ULARGE_INTEGER libNewSize) = 0;
  // Copies from the current position of this stream to the current position of pstm and advances
  // both, so rewind the source first to copy it whole.
  virtual HRESULT STDMETHODCALLTYPE CopyTo(IStream* pstm, ULARGE_INTEGER cb, ULARGE_INTEGER* pcbRead,
                                           ULARGE_INTEGER* pcbWritten) = 0;
  virtual HRESULT STDMETHODCALLTYPE Commit(DWORD grfCommitFlags) = 0;
  virtual HRESULT STDMETHODCALLTYPE Revert() = 0;
  virtual HRESULT STDMETHODCALLTYPE LockRegion(ULARGE_INTEGER libOffset, ULARGE_INTEGER cb, DWORD dwLockType) = 0;
  virtual HRESULT STDMETHODCALLTYPE UnlockRegion(ULARGE_INTEGER libOffset, ULARGE_INTEGER cb, DWORD dwLockType) = 0;
  virtual HRESULT STDMETHODCALLTYPE Stat(STATSTG* pstatstg, DWORD grfStatFlag) = 0;
  // The clone sees the same bytes but has its own seek position, starting where this one stands.
  virtual HRESULT STDMETHODCALLTYPE Clone(IStream** ppstm) = 0;
};
typedef IStream* LPSTREAM;

// Persistence.
struct IPersist : public IUnknown {
  virtual HRESULT STDMETHODCALLTYPE GetClassID(CLSID* pClassID) = 0;
};

struct IPersistStream : public IPersist {
  // S_OK means changed and S_FALSE unchanged. Both are success codes, so SUCCEEDED cannot tell
  // them apart.
  virtual HRESULT STDMETHODCALLTYPE IsDirty() = 0;
  virtual HRESULT STDMETHODCALLTYPE Load(IStream* pStm) = 0;
  // fClearDirty is FALSE when saving a copy, after which the object must still count as changed.
  virtual HRESULT STDMETHODCALLTYPE Save(IStream* pStm, BOOL fClearDirty) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetSizeMax(ULARGE_INTEGER* pcbSize) = 0;
};

struct IPersistFile : public IPersist {
  virtual HRESULT STDMETHODCALLTYPE IsDirty() = 0;
  virtual HRESULT STDMETHODCALLTYPE Load(LPCOLESTR pszFileName, DWORD dwMode) = 0;
  // With fRemember TRUE the file becomes the object's current one (Save As); with FALSE just a
  // copy is written. A NULL name saves to the current file.
  virtual HRESULT STDMETHODCALLTYPE Save(LPCOLESTR pszFileName, BOOL fRemember) = 0;
  virtual HRESULT STDMETHODCALLTYPE SaveCompleted(LPCOLESTR pszFileName) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetCurFile(LPOLESTR* ppszFileName) = 0;
};

// Advise sinks and the connections that hold them.
struct IAdviseSink : public IUnknown {
  // The sink's methods return nothing, so it cannot report failure. The medium still belongs to
  // the caller: the sink must not free it, and copies what it wants to keep.
  virtual void STDMETHODCALLTYPE OnDataChange(FORMATETC* pFormatetc, STGMEDIUM* pStgmed) = 0;
  virtual void STDMETHODCALLTYPE OnViewChange(DWORD dwAspect, LONG lindex) = 0;
  virtual void STDMETHODCALLTYPE OnRename(IMoniker* pmk) = 0;
  virtual void STDMETHODCALLTYPE OnSave() = 0;
  virtual void STDMETHODCALLTYPE OnClose() = 0;
};
typedef IAdviseSink* LPADVISESINK;

typedef struct tagSTATDATA {
  FORMATETC formatetc;
  DWORD advf;
  IAdviseSink* pAdvSink;
  DWORD dwConnection;
} STATDATA, *LPSTATDATA;

struct IEnumSTATDATA : public IUnknown {
  // Returns S_OK when all celt entries were delivered and S_FALSE when fewer were, with the count
  // in *pceltFetched. Entries delivered before S_FALSE are still valid.
  virtual HRESULT STDMETHODCALLTYPE Next(ULONG celt, STATDATA* rgelt, ULONG* pceltFetched) = 0;
  virtual HRESULT STDMETHODCALLTYPE Skip(ULONG celt) = 0;
  virtual HRESULT STDMETHODCALLTYPE Reset() = 0;
  virtual HRESULT STDMETHODCALLTYPE Clone(IEnumSTATDATA** ppenum) = 0;
};
typedef IEnumSTATDATA* LPENUMSTATDATA;

// The formats a data object offers, one FORMATETC after another.
struct IEnumFORMATETC : public IUnknown {
  virtual HRESULT STDMETHODCALLTYPE Next(ULONG celt, FORMATETC* rgelt, ULONG* pceltFetched) = 0;
  virtual HRESULT STDMETHODCALLTYPE Skip(ULONG celt) = 0;
  virtual HRESULT STDMETHODCALLTYPE Reset() = 0;
  virtual HRESULT STDMETHODCALLTYPE Clone(IEnumFORMATETC** ppenum) = 0;
};
typedef IEnumFORMATETC* LPENUMFORMATETC;

// Data objects.
struct IDataObject : public IUnknown {
  // The object allocates the medium and the caller releases it. In GetDataHere it is the caller
  // who supplies the medium, and the object fills it.
  virtual HRESULT STDMETHODCALLTYPE GetData(FORMATETC* pformatetcIn, STGMEDIUM* pmedium) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetDataHere(FORMATETC* pformatetc, STGMEDIUM* pmedium) = 0;
  virtual HRESULT STDMETHODCALLTYPE QueryGetData(FORMATETC* pformatetc) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetCanonicalFormatEtc(FORMATETC* pformatectIn, FORMATETC* pformatetcOut) = 0;
  // With fRelease TRUE a successful call passes the medium to the object, which then frees it;
  // with FALSE the caller keeps it.
  virtual HRESULT STDMETHODCALLTYPE SetData(FORMATETC* pformatetc, STGMEDIUM* pmedium, BOOL fRelease) = 0;
  virtual HRESULT STDMETHODCALLTYPE EnumFormatEtc(DWORD dwDirection, IEnumFORMATETC** ppenumFormatEtc) = 0;
  // The connection number written to *pdwConnection is what DUnadvise needs to end the
  // notifications.
  virtual HRESULT STDMETHODCALLTYPE DAdvise(FORMATETC* pformatetc, DWORD advf, IAdviseSink* pAdvSink,
                                            DWORD* pdwConnection) = 0;
  virtual HRESULT STDMETHODCALLTYPE DUnadvise(DWORD dwConnection) = 0;
  virtual HRESULT STDMETHODCALLTYPE EnumDAdvise(IEnumSTATDATA** ppenumAdvise) = 0;
};
typedef IDataObject* LPDATAOBJECT;

#define DV_E_FORMATETC ((HRESULT)0x80040064L)
#define DV_E_DVTARGETDEVICE ((HRESULT)0x80040065L)
#define DV_E_STGMEDIUM ((HRESULT)0x80040066L)
#define DV_E_STATDATA ((HRESULT)0x80040067L)
#define DV_E_LINDEX ((HRESULT)0x80040068L)
#define DV_E_TYMED ((HRESULT)0x80040069L)
#define DV_E_CLIPFORMAT ((HRESULT)0x8004006AL)
#define DV_E_DVASPECT ((HRESULT)0x8004006BL)

WINBASEAPI const IID IID_ISequentialStream;  // {0C733A30-2A1C-11CE-ADE5-00AA0044773D}
WINBASEAPI const IID IID_IStream;            // {0000000C-0000-0000-C000-000000000046}
WINBASEAPI const IID IID_IPersist;           // {0000010C-0000-0000-C000-000000000046}
WINBASEAPI const IID IID_IPersistStream;     // {00000109-0000-0000-C000-000000000046}
WINBASEAPI const IID IID_IPersistFile;       // {0000010B-0000-0000-C000-000000000046}
WINBASEAPI const IID IID_IAdviseSink;        // {0000010F-0000-0000-C000-000000000046}
WINBASEAPI const IID IID_IEnumSTATDATA;      // {00000105-0000-0000-C000-000000000046}
WINBASEAPI const IID IID_IDataObject;        // {0000010E-0000-0000-C000-000000000046}
WINBASEAPI const IID IID_IEnumFORMATETC;     // {00000103-0000-0000-C000-000000000046}
