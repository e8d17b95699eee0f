// The class library's dialog classes beyond CDialog. The property sheet and
// page classes join this header with the platform's property sheets; until
// then it offers what <afxwin.h> and <afxcmn.h> do.
#pragma once

#include <afxwin.h>
#include <afxcmn.h>
