// The ODBC installer as the platform names it: unixODBC's own header, over
// <sql.h> as this layer gives it (BOOL stays the platform's type).
#pragma once

#include <sql.h>

#define BOOL BOOL
#include_next <odbcinst.h>
#undef BOOL
