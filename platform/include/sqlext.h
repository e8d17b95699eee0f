// The ODBC extensions as the platform names them: unixODBC's own header,
// over <sql.h> as this layer gives it.
#pragma once

#include <sql.h>

#include_next <sqlext.h>
