// The management console's interfaces as snap-ins and consoles see them: the
// snap-in's component data, components, owner data, context menus and about
// object; the console, its name space and image lists; scope and result
// items, notification codes, data object types and clipboard format names.
// Used by the log viewer's snap-in and the console stand-in.
#pragma once

#include "ole2.h"

// Defines the COM contract between a management console and the snap-ins it hosts. The console
// drives an IComponentData for the scope tree and asks it through CreateComponent for an
// IComponent that serves a result view; both receive events through Notify and supply texts
// through GetDisplayInfo. A snap-in calls back through IConsole2 and IConsoleNameSpace, and the
// cookie it stored in an item's lParam comes back to name that item in later calls. Console and
// snap-in are compiled apart, so method order, record layouts, numeric values and identifiers must
// stay as they are.
typedef LONG_PTR MMC_COOKIE;
// A plain integer typedef, the same type as MMC_COOKIE and HRESULTITEM. The compiler therefore
// accepts a cookie where a scope handle is expected, and keeping them apart is up to the caller.
typedef LONG_PTR HSCOPEITEM;
typedef LONG_PTR HRESULTITEM;

// The pointer typedefs and signatures below need these names before the definitions. IHeaderCtrl,
// IToolbar and IConsoleVerb stay incomplete in this header, which is enough to pass their pointers
// but not to call through them.
struct IComponent;
struct IConsole;
struct IContextMenuCallback;
struct IHeaderCtrl;
struct IToolbar;
struct IConsoleVerb;
struct IImageList;
typedef IComponent* LPCOMPONENT;
typedef IConsole* LPCONSOLE;
typedef IContextMenuCallback* LPCONTEXTMENUCALLBACK;
typedef IHeaderCtrl* LPHEADERCTRL;
typedef IToolbar* LPTOOLBAR;
typedef IConsoleVerb* LPCONSOLEVERB;
typedef IImageList* LPIMAGELIST;

// Display texts a snap-in gives back through GetDisplayInfo when asked.
#define MMC_CALLBACK ((LPOLESTR)((LONG_PTR)-1))

// Bits that GetResultViewType combines in *pViewOptions; an owner data list with multiple
// selection is 0x4 | 0x2 = 0x6. In an owner data list the console holds no rows but asks for them
// by index, which is where IResultOwnerData comes in.
#define MMC_VIEW_OPTIONS_NONE 0
#define MMC_VIEW_OPTIONS_NOLISTVIEWS 0x1
#define MMC_VIEW_OPTIONS_MULTISELECT 0x2
#define MMC_VIEW_OPTIONS_OWNERDATALIST 0x4
#define MMC_VIEW_OPTIONS_FILTERED 0x8
#define MMC_VIEW_OPTIONS_CREATENEW 0x10
#define MMC_VIEW_OPTIONS_USEFONTLINKING 0x20
#define MMC_VIEW_OPTIONS_EXCLUDE_SCOPE_ITEMS_FROM_LIST 0x40
#define MMC_VIEW_OPTIONS_LEXICAL_SORT 0x80

// The event argument of both Notify methods. The event decides what arg and param hold, so they
// can be cast only after the event has been checked. For MMCN_EXPAND, arg tells whether the item
// opens and param is its HSCOPEITEM.
typedef enum _MMC_NOTIFY_TYPE {
  MMCN_ACTIVATE = 0x8001,
  MMCN_ADD_IMAGES = 0x8002,
  MMCN_BTN_CLICK = 0x8003,
  MMCN_CLICK = 0x8004,
  MMCN_COLUMN_CLICK = 0x8005,
  MMCN_CONTEXTMENU = 0x8006,
  MMCN_CUTORMOVE = 0x8007,
  MMCN_DBLCLICK = 0x8008,
  MMCN_DELETE = 0x8009,
  MMCN_DESELECT_ALL = 0x800A,
  MMCN_EXPAND = 0x800B,
  MMCN_HELP = 0x800C,
  MMCN_MENU_BTNCLICK = 0x800D,
  MMCN_MINIMIZED = 0x800E,
  MMCN_PASTE = 0x800F,
  MMCN_PROPERTY_CHANGE = 0x8010,
  MMCN_QUERY_PASTE = 0x8011,
  MMCN_REFRESH = 0x8012,
  MMCN_REMOVE_CHILDREN = 0x8013,
  MMCN_RENAME = 0x8014,
  MMCN_SELECT = 0x8015,
  MMCN_SHOW = 0x8016,
  MMCN_VIEW_CHANGE = 0x8017,
  MMCN_SNAPINHELP = 0x8018,
  MMCN_CONTEXTHELP = 0x8019,
  MMCN_INITOCX = 0x801A,
  MMCN_FILTER_CHANGE = 0x801B,
  MMCN_FILTERBTN_CLICK = 0x801C,
  MMCN_RESTORE_VIEW = 0x801D,
  MMCN_PRINT = 0x801E,
  MMCN_PRELOAD = 0x801F,
  MMCN_LISTPAD = 0x8020,
  MMCN_EXPANDSYNC = 0x8021,
  MMCN_COLUMNS_CHANGED = 0x8022,
  MMCN_CANPASTE_OUTOFPROC = 0x8023,
} MMC_NOTIFY_TYPE;

// Tells QueryDataObject in which role the cookie is asked about, since the same cookie can stand
// for a scope item or a result item. The data object should remember this type together with the
// cookie.
typedef enum _DATA_OBJECT_TYPES {
  CCT_SCOPE = 0x8000,
  CCT_RESULT = 0x8001,
  CCT_SNAPIN_MANAGER = 0x8002,
  CCT_UNINITIALIZED = 0xFFFF,
} DATA_OBJECT_TYPES;

// Scope items.
#define SDI_STR 0x2
// The mask names the fields of SCOPEDATAITEM that count, and the rest are ignored. SDI_STR |
// SDI_PARAM = 0x22 covers displayname and lParam.
#define SDI_IMAGE 0x4
#define SDI_OPENIMAGE 0x8
#define SDI_STATE 0x10
#define SDI_PARAM 0x20
#define SDI_CHILDREN 0x40
// Being zero, this cannot be tested with &; it is the case where none of the three position bits
// below is set. Those bits share the mask with the field bits without overlapping: SDI_STR |
// SDI_NEXT = 0x20000002.
#define SDI_PARENT 0
#define SDI_PREVIOUS 0x10000000
#define SDI_NEXT 0x20000000
#define SDI_FIRST 0x08000000

typedef struct _SCOPEDATAITEM {
  DWORD mask;
  // May hold MMC_CALLBACK, which has all bits set and is no address, so compare against it before
  // reading the text.
  LPOLESTR displayname;
  int nImage;
  int nOpenImage;
  UINT nState;
  int cChildren;
  LPARAM lParam;
  // The parent under which the item goes, or the sibling beside it when SDI_PREVIOUS or SDI_NEXT
  // is set in the mask.
  HSCOPEITEM relativeID;
  // Filled in by a successful InsertItem. The snap-in keeps it, because SetItem, GetItem and
  // DeleteItem find the item by this handle and not by its cookie.
  HSCOPEITEM ID;
} SCOPEDATAITEM, *LPSCOPEDATAITEM;

// Result items.
#define RDI_STR 0x2
// These bits do not line up with the SDI ones beyond STR and IMAGE: 0x8 is RDI_STATE but
// SDI_OPENIMAGE, and 0x10 is RDI_PARAM but SDI_STATE. Mixing the two sets compiles and selects the
// wrong fields.
#define RDI_IMAGE 0x4
#define RDI_STATE 0x8
#define RDI_PARAM 0x10
#define RDI_INDEX 0x20
#define RDI_INDENT 0x40

typedef struct _RESULTDATAITEM {
  DWORD mask;
  // Nonzero when the row shows a scope item in the result pane; lParam is then the cookie of that
  // scope item, so a snap-in has to look here before it interprets lParam.
  BOOL bScopeItem;
  HRESULTITEM itemID;
  // In an owner data list the row is known by this index, as no lParam was ever stored for it.
  int nIndex;
  int nCol;
  // GetDisplayInfo answers with a pointer, not a copy, and the console does not free it. The text
  // must outlive the call, so a local buffer will not do.
  LPOLESTR str;
  int nImage;
  UINT nState;
  LPARAM lParam;
  int iIndent;
} RESULTDATAITEM, *LPRESULTDATAITEM;

typedef struct _RESULTFINDINFO {
  LPOLESTR psz;
  int nStart;
  DWORD dwOptions;
} RESULTFINDINFO, *LPRESULTFINDINFO;

// Context menus.
#define CCM_INSERTIONALLOWED_TOP 0x1
// AddMenuItems receives these bits in *pInsertionAllowed and should test the one for a place
// before adding there. A value of 0x9 allows the top and the view menu, but neither New nor Task.
#define CCM_INSERTIONALLOWED_NEW 0x2
#define CCM_INSERTIONALLOWED_TASK 0x4
#define CCM_INSERTIONALLOWED_VIEW 0x8

typedef struct _CONTEXTMENUITEM {
  LPWSTR strName;
  LPWSTR strStatusBarText;
  // Chosen by the snap-in and handed back to IExtendContextMenu::Command when the user picks the
  // entry.
  LONG lCommandID;
  LONG lInsertionPointID;
  LONG fFlags;
  LONG fSpecialFlags;
} CONTEXTMENUITEM, *LPCONTEXTMENUITEM;

// Clipboard formats of a snap-in's data objects.
#define CCF_NODETYPE u"CCF_NODETYPE"
// Format names to be registered with the clipboard, which yields the CLIPFORMAT used in a
// FORMATETC. This one carries the node type as text, while CCF_NODETYPE carries the binary GUID.
#define CCF_SZNODETYPE u"CCF_SZNODETYPE"
#define CCF_DISPLAY_NAME u"CCF_DISPLAY_NAME"
#define CCF_SNAPIN_CLASSID u"CCF_SNAPIN_CLASSID"
#define CCF_WINDOW_TITLE u"CCF_WINDOW_TITLE"
#define CCF_MMC_MULTISELECT_DATAOBJECT u"CCF_MMC_MULTISELECT_DATAOBJECT"
#define CCF_MULTI_SELECT_SNAPINS u"CCF_MULTI_SELECT_SNAPINS"
#define CCF_OBJECT_TYPES_IN_MULTI_SELECT u"CCF_OBJECT_TYPES_IN_MULTI_SELECT"
#define CCF_MMC_DYNAMIC_EXTENSIONS u"CCF_MMC_DYNAMIC_EXTENSIONS"
#define CCF_SNAPIN_PRELOADS u"CCF_SNAPIN_PRELOADS"
#define CCF_NODEID u"CCF_NODEID"
#define CCF_NODEID2 u"CCF_NODEID2"
#define CCF_COLUMN_SET_ID u"CCF_COLUMN_SET_ID"

struct IImageList : public IUnknown {
  // pIcon is not a pointer to a number: the HICON itself is passed, cast to this type. The bitmaps
  // of ImageListSetStrip are passed the same way. nLoc is the index that nImage later refers to.
  virtual HRESULT STDMETHODCALLTYPE ImageListSetIcon(LONG_PTR* pIcon, long nLoc) = 0;
  virtual HRESULT STDMETHODCALLTYPE ImageListSetStrip(LONG_PTR* pBMapSm, LONG_PTR* pBMapLg, long nStartLoc,
                                                      COLORREF cMask) = 0;
};

struct IConsole : public IUnknown {
  virtual HRESULT STDMETHODCALLTYPE SetHeader(LPHEADERCTRL pHeader) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetToolbar(LPTOOLBAR pToolbar) = 0;
  virtual HRESULT STDMETHODCALLTYPE QueryResultView(LPUNKNOWN* pUnknown) = 0;
  virtual HRESULT STDMETHODCALLTYPE QueryScopeImageList(LPIMAGELIST* ppImageList) = 0;
  virtual HRESULT STDMETHODCALLTYPE QueryResultImageList(LPIMAGELIST* ppImageList) = 0;
  // Reaches the views as MMCN_VIEW_CHANGE, with data and hint arriving as arg and param of
  // IComponent::Notify.
  virtual HRESULT STDMETHODCALLTYPE UpdateAllViews(LPDATAOBJECT lpDataObject, LPARAM data, LONG_PTR hint) = 0;
  virtual HRESULT STDMETHODCALLTYPE MessageBox(LPCWSTR lpszText, LPCWSTR lpszTitle, UINT fuStyle, int* piRetval) = 0;
  virtual HRESULT STDMETHODCALLTYPE QueryConsoleVerb(LPCONSOLEVERB* ppConsoleVerb) = 0;
  virtual HRESULT STDMETHODCALLTYPE SelectScopeItem(HSCOPEITEM hScopeItem) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetMainWindow(HWND* phwnd) = 0;
  virtual HRESULT STDMETHODCALLTYPE NewWindow(HSCOPEITEM hScopeItem, unsigned long lOptions) = 0;
};

// Adds its methods after those of IConsole, so a pointer to it also serves where an IConsole is
// wanted.
struct IConsole2 : public IConsole {
  virtual HRESULT STDMETHODCALLTYPE Expand(HSCOPEITEM hItem, BOOL bExpand) = 0;
  // Answers S_OK or S_FALSE. Both count as success, so compare with S_OK instead of using
  // SUCCEEDED.
  virtual HRESULT STDMETHODCALLTYPE IsTaskpadViewPreferred() = 0;
  virtual HRESULT STDMETHODCALLTYPE SetStatusText(LPOLESTR pszStatusText) = 0;
};
typedef IConsole2* LPCONSOLE2;

struct IConsoleNameSpace : public IUnknown {
  virtual HRESULT STDMETHODCALLTYPE InsertItem(LPSCOPEDATAITEM item) = 0;
  // With fDeleteThis nonzero the item goes along with everything below it; with zero it stays and
  // loses just its children.
  virtual HRESULT STDMETHODCALLTYPE DeleteItem(HSCOPEITEM hItem, long fDeleteThis) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetItem(LPSCOPEDATAITEM item) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetItem(LPSCOPEDATAITEM item) = 0;
  // Starts a walk over the children that GetNextItem continues from sibling to sibling. pCookie
  // receives the lParam given when the item was inserted.
  virtual HRESULT STDMETHODCALLTYPE GetChildItem(HSCOPEITEM item, HSCOPEITEM* pItemChild, MMC_COOKIE* pCookie) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetNextItem(HSCOPEITEM item, HSCOPEITEM* pItemNext, MMC_COOKIE* pCookie) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetParentItem(HSCOPEITEM item, HSCOPEITEM* pItemParent, MMC_COOKIE* pCookie) = 0;
};
typedef IConsoleNameSpace* LPCONSOLENAMESPACE;

// One object per snap-in instance, shared by its views. Initialize comes first and hands over the
// console, from which the snap-in queries IConsole2 and IConsoleNameSpace.
struct IComponentData : public IUnknown {
  virtual HRESULT STDMETHODCALLTYPE Initialize(LPUNKNOWN pUnknown) = 0;
  virtual HRESULT STDMETHODCALLTYPE CreateComponent(LPCOMPONENT* ppComponent) = 0;
  virtual HRESULT STDMETHODCALLTYPE Notify(LPDATAOBJECT lpDataObject, MMC_NOTIFY_TYPE event, LPARAM arg,
                                           LPARAM param) = 0;
  // The place to release the console interfaces taken in Initialize. Console and snap-in hold
  // references to each other, and keeping them past this call would keep both alive.
  virtual HRESULT STDMETHODCALLTYPE Destroy() = 0;
  virtual HRESULT STDMETHODCALLTYPE QueryDataObject(MMC_COOKIE cookie, DATA_OBJECT_TYPES type,
                                                    LPDATAOBJECT* ppDataObject) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetDisplayInfo(SCOPEDATAITEM* pScopeDataItem) = 0;
  virtual HRESULT STDMETHODCALLTYPE CompareObjects(LPDATAOBJECT lpDataObjectA, LPDATAOBJECT lpDataObjectB) = 0;
};
typedef IComponentData* LPCOMPONENTDATA;

struct IComponent : public IUnknown {
  virtual HRESULT STDMETHODCALLTYPE Initialize(LPCONSOLE lpConsole) = 0;
  virtual HRESULT STDMETHODCALLTYPE Notify(LPDATAOBJECT lpDataObject, MMC_NOTIFY_TYPE event, LPARAM arg,
                                           LPARAM param) = 0;
  virtual HRESULT STDMETHODCALLTYPE Destroy(MMC_COOKIE cookie) = 0;
  virtual HRESULT STDMETHODCALLTYPE QueryDataObject(MMC_COOKIE cookie, DATA_OBJECT_TYPES type,
                                                    LPDATAOBJECT* ppDataObject) = 0;
  // S_FALSE selects the console's standard list view. For another view the text in *ppViewType is
  // allocated with CoTaskMemAlloc and freed by the console.
  virtual HRESULT STDMETHODCALLTYPE GetResultViewType(MMC_COOKIE cookie, LPOLESTR* ppViewType, long* pViewOptions) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetDisplayInfo(RESULTDATAITEM* pResultDataItem) = 0;
  virtual HRESULT STDMETHODCALLTYPE CompareObjects(LPDATAOBJECT lpDataObjectA, LPDATAOBJECT lpDataObjectB) = 0;
};

// Implemented beside IComponent when its view is an owner data list. The snap-in owns the row
// order, so after SortItems the same nIndex may mean another record.
struct IResultOwnerData : public IUnknown {
  virtual HRESULT STDMETHODCALLTYPE FindItem(LPRESULTFINDINFO pFindInfo, int* pnFoundIndex) = 0;
  // Announces that the rows from nStartIndex to nEndIndex, both included, are about to be asked
  // for, so that they can be fetched in one go.
  virtual HRESULT STDMETHODCALLTYPE CacheHint(int nStartIndex, int nEndIndex) = 0;
  virtual HRESULT STDMETHODCALLTYPE SortItems(int nColumn, DWORD dwSortOptions, LPARAM lUserParam) = 0;
};

struct IContextMenuCallback : public IUnknown {
  virtual HRESULT STDMETHODCALLTYPE AddItem(CONTEXTMENUITEM* pItem) = 0;
};

struct IExtendContextMenu : public IUnknown {
  virtual HRESULT STDMETHODCALLTYPE AddMenuItems(LPDATAOBJECT piDataObject, LPCONTEXTMENUCALLBACK piCallback,
                                                 long* pInsertionAllowed) = 0;
  virtual HRESULT STDMETHODCALLTYPE Command(long lCommandID, LPDATAOBJECT piDataObject) = 0;
};

struct ISnapinAbout : public IUnknown {
  // This and the two texts below are allocated by the snap-in with CoTaskMemAlloc and freed by the
  // console, so a string literal must be copied first.
  virtual HRESULT STDMETHODCALLTYPE GetSnapinDescription(LPOLESTR* lpDescription) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetProvider(LPOLESTR* lpName) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetSnapinVersion(LPOLESTR* lpVersion) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetSnapinImage(HICON* hAppIcon) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetStaticFolderImage(HBITMAP* hSmallImage, HBITMAP* hSmallImageOpen,
                                                         HBITMAP* hLargeImage, COLORREF* cMask) = 0;
};

// The published identifiers, defined here for every module that includes
// this header, as the console's own import library would give them.
inline constexpr IID IID_IComponentData = {0x955AB28A, 0x5218, 0x11D0, {0xA9, 0x85, 0x00, 0xC0, 0x4F, 0xD8, 0xD5, 0x65}};
// Being inline, the constant may be defined in several translation units and still be one object,
// so modules need no library for it. Several identifiers here differ in a single digit, such as
// 43136EB1 for IConsole and 43136EB2 for this one.
inline constexpr IID IID_IComponent = {0x43136EB2, 0xD36C, 0x11CF, {0xAD, 0xBC, 0x00, 0xAA, 0x00, 0xA8, 0x00, 0x33}};
inline constexpr IID IID_IConsole = {0x43136EB1, 0xD36C, 0x11CF, {0xAD, 0xBC, 0x00, 0xAA, 0x00, 0xA8, 0x00, 0x33}};
inline constexpr IID IID_IConsole2 = {0x103D842A, 0xAA63, 0x11D1, {0xA7, 0xE1, 0x00, 0xC0, 0x4F, 0xD8, 0xD5, 0x65}};
inline constexpr IID IID_IConsoleNameSpace = {0xBEDEB620, 0xF24D, 0x11CF, {0x8A, 0xFC, 0x00, 0xAA, 0x00, 0x3C, 0xA9, 0xF6}};
inline constexpr IID IID_IImageList = {0x43136EB8, 0xD36C, 0x11CF, {0xAD, 0xBC, 0x00, 0xAA, 0x00, 0xA8, 0x00, 0x33}};
inline constexpr IID IID_IResultOwnerData = {0x9CB396D8, 0xEA83, 0x11D0, {0xAE, 0xF1, 0x00, 0xC0, 0x4F, 0xB6, 0xDD, 0x2C}};
inline constexpr IID IID_IContextMenuCallback = {0x43136EB7, 0xD36C, 0x11CF, {0xAD, 0xBC, 0x00, 0xAA, 0x00, 0xA8, 0x00, 0x33}};
inline constexpr IID IID_IExtendContextMenu = {0x4F3B7A4F, 0xCFAC, 0x11CF, {0xB8, 0xE3, 0x00, 0xC0, 0x4F, 0xD8, 0xD5, 0xB0}};
inline constexpr IID IID_ISnapinAbout = {0x1245208C, 0xA151, 0x11D0, {0xA7, 0xD7, 0x00, 0xC0, 0x4F, 0xD9, 0x09, 0xDD}};
