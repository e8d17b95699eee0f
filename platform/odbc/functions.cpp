// SQLGetFunctions: the functions this library exports, and no other.
#include <algorithm>
#include <iterator>

#include "driver.h"

namespace {

// Every ODBC function the library defines (see the library's exports).
const SQLUSMALLINT kExported[] = {
    SQL_API_SQLALLOCHANDLE, SQL_API_SQLBINDCOL, SQL_API_SQLBINDPARAMETER, SQL_API_SQLBULKOPERATIONS,
    SQL_API_SQLCANCEL, SQL_API_SQLCLOSECURSOR, SQL_API_SQLCOLATTRIBUTE, SQL_API_SQLCOLUMNS, SQL_API_SQLCONNECT,
    SQL_API_SQLDESCRIBECOL, SQL_API_SQLDESCRIBEPARAM, SQL_API_SQLDISCONNECT, SQL_API_SQLDRIVERCONNECT,
    SQL_API_SQLENDTRAN, SQL_API_SQLERROR, SQL_API_SQLEXECDIRECT, SQL_API_SQLEXECUTE, SQL_API_SQLFETCH,
    SQL_API_SQLFETCHSCROLL, SQL_API_SQLFOREIGNKEYS, SQL_API_SQLFREEHANDLE, SQL_API_SQLFREESTMT,
    SQL_API_SQLGETCONNECTATTR, SQL_API_SQLGETDATA, SQL_API_SQLGETDIAGFIELD, SQL_API_SQLGETDIAGREC,
    SQL_API_SQLGETENVATTR, SQL_API_SQLGETFUNCTIONS, SQL_API_SQLGETINFO, SQL_API_SQLGETSTMTATTR,
    SQL_API_SQLGETTYPEINFO, SQL_API_SQLMORERESULTS, SQL_API_SQLNUMPARAMS, SQL_API_SQLNUMRESULTCOLS,
    SQL_API_SQLPARAMDATA, SQL_API_SQLPREPARE, SQL_API_SQLPRIMARYKEYS, SQL_API_SQLPUTDATA, SQL_API_SQLROWCOUNT,
    SQL_API_SQLSETCONNECTATTR, SQL_API_SQLSETCONNECTOPTION, SQL_API_SQLSETENVATTR, SQL_API_SQLSETSTMTATTR,
    SQL_API_SQLSPECIALCOLUMNS, SQL_API_SQLSTATISTICS, SQL_API_SQLTABLES,
};

// Answers for a single function number by a linear search; the two array forms of SQLGetFunctions
// walk the same table, so all three answers agree.
bool exported(SQLUSMALLINT id) {
  return std::find(std::begin(kExported), std::end(kExported), id) != std::end(kExported);
}

}  // namespace

// The caller's id decides how much is written to supported: a bitmap, an array of 100 entries or
// one value. Both array forms are tested before the single lookup, because their ids are requests
// and not function numbers in the table.
SQLRETURN SQL_API SQLGetFunctions(SQLHDBC h, SQLUSMALLINT id, SQLUSMALLINT* supported) {
  auto* dbc = static_cast<hb::odbc::dbc_handle*>(static_cast<hb::odbc::handle_base*>(h));
  if (!dbc || dbc->kind != hb::odbc::handle_kind::dbc) return SQL_INVALID_HANDLE;
  dbc->diag.clear();
  if (!supported) return dbc->diag.add("HY009", 0, "Invalid use of null pointer");
  // One bit for each function: the word is f / 16 and the bit is f % 16. SQLAllocHandle, number
  // 1001, lands in word 62, bit 9. The words are cleared first because the bits are then or-ed
  // into the caller's memory.
  if (id == SQL_API_ODBC3_ALL_FUNCTIONS) {
    std::fill(supported, supported + SQL_API_ODBC3_ALL_FUNCTIONS_SIZE, 0);
    for (SQLUSMALLINT f : kExported) supported[f >> 4] |= static_cast<SQLUSMALLINT>(1 << (f & 0xF));
    return SQL_SUCCESS;
  }
  if (id == SQL_API_ALL_FUNCTIONS) {
    // The ODBC 2 form: one entry for each function number below 100.
    std::fill(supported, supported + 100, 0);
    // Numbers from 100 up, such as 1001 for SQLAllocHandle, have no place in this array and must
    // be skipped, or the write would run past the caller's 100 entries.
    for (SQLUSMALLINT f : kExported)
      if (f < 100) supported[f] = SQL_TRUE;
    return SQL_SUCCESS;
  }
  *supported = exported(id) ? SQL_TRUE : SQL_FALSE;
  return SQL_SUCCESS;
}
