// ODBC as the platform names it: unixODBC's own header, over the types of
// <windows.h>. unixODBC takes the Windows types from a windows.h when told
// it has one; it then needs the few ODBC types that the platform's own
// SQL headers add.
#pragma once

#include <windows.h>

#ifndef ALREADY_HAVE_WINDOWS_TYPE
#define ALREADY_HAVE_WINDOWS_TYPE
#endif
#ifndef SQL_API
#define SQL_API
#endif
#ifndef FAR
#define FAR
#endif

typedef signed char SCHAR;
typedef SCHAR SQLSCHAR;
typedef int32_t SDWORD;
typedef uint32_t UDWORD;
typedef int16_t SWORD;
typedef uint16_t UWORD;
typedef long SLONG;
typedef int16_t SSHORT;
typedef double SDOUBLE;
typedef double LDOUBLE;
typedef float SFLOAT;
typedef void* PTR;
typedef int16_t RETCODE;
typedef HWND SQLHWND;

#include_next <sql.h>
