// The ODBC names the engine uses, with their published values. The engine
// reaches the driver manager and the installer only through GetProcAddress,
// so it carries the types of the entries it calls instead of their headers.
#pragma once

#include <cstdint>

#include <windows.h>

using SQLRETURN = int16_t;
using SQLSMALLINT = int16_t;
using SQLUSMALLINT = uint16_t;
using SQLINTEGER = int32_t;
using SQLUINTEGER = uint32_t;
using SQLLEN = long;
using SQLULEN = unsigned long;
using SQLPOINTER = void*;
using SQLHANDLE = void*;
using SQLHENV = SQLHANDLE;
using SQLHDBC = SQLHANDLE;
using SQLHSTMT = SQLHANDLE;
using SQLCHAR = unsigned char;

constexpr SQLRETURN SQL_SUCCESS = 0;
constexpr SQLRETURN SQL_SUCCESS_WITH_INFO = 1;
constexpr SQLRETURN SQL_NO_DATA = 100;
constexpr SQLRETURN SQL_ERROR = -1;

constexpr SQLSMALLINT SQL_HANDLE_ENV = 1;
constexpr SQLSMALLINT SQL_HANDLE_DBC = 2;
constexpr SQLSMALLINT SQL_HANDLE_STMT = 3;

constexpr SQLINTEGER SQL_NTS = -3;
constexpr SQLINTEGER SQL_IS_UINTEGER = -5;
constexpr SQLINTEGER SQL_IS_INTEGER = -6;
constexpr SQLINTEGER SQL_ATTR_ODBC_VERSION = 200;
constexpr SQLULEN SQL_OV_ODBC3 = 3;
constexpr SQLUSMALLINT SQL_NOSCAN = 2;
constexpr SQLULEN SQL_NOSCAN_ON = 1;
constexpr SQLINTEGER SQL_ATTR_CURSOR_TYPE = 6;
constexpr SQLULEN SQL_CURSOR_STATIC = 3;
constexpr SQLSMALLINT SQL_FETCH_FIRST = 2;
constexpr SQLUSMALLINT SQL_CLOSE = 0;
constexpr SQLUSMALLINT SQL_INDEX_ALL = 1;
constexpr SQLUSMALLINT SQL_ENSURE = 1;

// Record sets: keyset cursors with bookmarks and bulk operations.
constexpr SQLINTEGER SQL_ATTR_CONCURRENCY = 7;
constexpr SQLULEN SQL_CONCUR_READ_ONLY = 1;
constexpr SQLULEN SQL_CONCUR_LOCK = 2;
constexpr SQLINTEGER SQL_ATTR_USE_BOOKMARKS = 12;
constexpr SQLULEN SQL_UB_ON = 1;
constexpr SQLULEN SQL_CURSOR_KEYSET_DRIVEN = 1;
constexpr SQLINTEGER SQL_ATTR_FETCH_BOOKMARK_PTR = 16;
// Statements whose text comes from another process: a time limit in
// seconds (SQLSTATE HYT00 when it runs out), and the Access driver's
// restricted read mode, which allows only reads of the database's ordinary
// tables and the dialect's functions (SQLSTATE 42000 otherwise).
constexpr SQLINTEGER SQL_ATTR_QUERY_TIMEOUT = 0;
constexpr SQLINTEGER SQL_ATTR_HB_RESTRICTED_READ = 16385;
constexpr SQLINTEGER SQL_IS_POINTER = -4;
constexpr SQLSMALLINT SQL_FETCH_NEXT = 1;
constexpr SQLSMALLINT SQL_FETCH_LAST = 3;
constexpr SQLSMALLINT SQL_FETCH_PRIOR = 4;
constexpr SQLSMALLINT SQL_FETCH_ABSOLUTE = 5;
constexpr SQLSMALLINT SQL_FETCH_RELATIVE = 6;
constexpr SQLSMALLINT SQL_FETCH_BOOKMARK = 8;
constexpr SQLUSMALLINT SQL_DESC_TYPE_NAME = 14;
constexpr SQLUSMALLINT SQL_DESC_BASE_COLUMN_NAME = 22;
constexpr SQLUSMALLINT SQL_DESC_BASE_TABLE_NAME = 23;
constexpr SQLUSMALLINT SQL_DESC_NAME = 1011;
constexpr SQLUSMALLINT SQL_DESC_OCTET_LENGTH = 1013;
constexpr SQLSMALLINT SQL_ADD = 4;
constexpr SQLSMALLINT SQL_UPDATE_BY_BOOKMARK = 5;
constexpr SQLSMALLINT SQL_DELETE_BY_BOOKMARK = 6;
constexpr SQLUSMALLINT SQL_UNBIND = 2;
constexpr SQLLEN SQL_NULL_DATA = -1;
constexpr SQLLEN SQL_COLUMN_IGNORE = -6;

constexpr SQLSMALLINT SQL_C_CHAR = 1;
// 4-byte bookmarks (the unsigned long C type).
constexpr SQLSMALLINT SQL_C_BOOKMARK = -18;
constexpr SQLSMALLINT SQL_C_BINARY = -2;
constexpr SQLSMALLINT SQL_C_SBIGINT = -25;

constexpr WORD ODBC_ADD_DSN = 1;

inline bool sql_succeeded(SQLRETURN rc) { return rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO; }

// Entries of the driver manager ("odbc32.dll").
using SQLAllocHandle_fn = SQLRETURN (*)(SQLSMALLINT, SQLHANDLE, SQLHANDLE*);
using SQLFreeHandle_fn = SQLRETURN (*)(SQLSMALLINT, SQLHANDLE);
using SQLSetEnvAttr_fn = SQLRETURN (*)(SQLHENV, SQLINTEGER, SQLPOINTER, SQLINTEGER);
using SQLConnectA_fn = SQLRETURN (*)(SQLHDBC, SQLCHAR*, SQLSMALLINT, SQLCHAR*, SQLSMALLINT, SQLCHAR*,
                                     SQLSMALLINT);
using SQLDisconnect_fn = SQLRETURN (*)(SQLHDBC);
using SQLSetConnectOptionA_fn = SQLRETURN (*)(SQLHDBC, SQLUSMALLINT, SQLULEN);
using SQLGetDiagRecA_fn = SQLRETURN (*)(SQLSMALLINT, SQLHANDLE, SQLSMALLINT, SQLCHAR*, SQLINTEGER*, SQLCHAR*,
                                        SQLSMALLINT, SQLSMALLINT*);
using SQLExecDirectA_fn = SQLRETURN (*)(SQLHSTMT, SQLCHAR*, SQLINTEGER);
using SQLSetStmtAttr_fn = SQLRETURN (*)(SQLHSTMT, SQLINTEGER, SQLPOINTER, SQLINTEGER);
using SQLFetch_fn = SQLRETURN (*)(SQLHSTMT);
using SQLFetchScroll_fn = SQLRETURN (*)(SQLHSTMT, SQLSMALLINT, SQLLEN);
using SQLGetData_fn = SQLRETURN (*)(SQLHSTMT, SQLUSMALLINT, SQLSMALLINT, SQLPOINTER, SQLLEN, SQLLEN*);
using SQLFreeStmt_fn = SQLRETURN (*)(SQLHSTMT, SQLUSMALLINT);
using SQLSetStmtAttrA_fn = SQLSetStmtAttr_fn;
using SQLColAttributeA_fn = SQLRETURN (*)(SQLHSTMT, SQLUSMALLINT, SQLUSMALLINT, SQLPOINTER, SQLSMALLINT, SQLSMALLINT*,
                                          SQLLEN*);
using SQLNumResultCols_fn = SQLRETURN (*)(SQLHSTMT, SQLSMALLINT*);
using SQLBindCol_fn = SQLRETURN (*)(SQLHSTMT, SQLUSMALLINT, SQLSMALLINT, SQLPOINTER, SQLLEN, SQLLEN*);
using SQLBulkOperations_fn = SQLRETURN (*)(SQLHSTMT, SQLSMALLINT);
using SQLCloseCursor_fn = SQLRETURN (*)(SQLHSTMT);
using SQLCancel_fn = SQLRETURN (*)(SQLHSTMT);
using SQLTablesA_fn = SQLRETURN (*)(SQLHSTMT, SQLCHAR*, SQLSMALLINT, SQLCHAR*, SQLSMALLINT, SQLCHAR*, SQLSMALLINT,
                                    SQLCHAR*, SQLSMALLINT);
using SQLColumnsA_fn = SQLTablesA_fn;
using SQLStatisticsA_fn = SQLRETURN (*)(SQLHSTMT, SQLCHAR*, SQLSMALLINT, SQLCHAR*, SQLSMALLINT, SQLCHAR*,
                                        SQLSMALLINT, SQLUSMALLINT, SQLUSMALLINT);

// Entries of the installer ("odbccp32.dll").
using SQLConfigDataSource_fn = BOOL (*)(HWND, WORD, LPCSTR, LPCSTR);
using SQLInstallerError_fn = SQLRETURN (*)(WORD, DWORD*, LPSTR, WORD, WORD*);
