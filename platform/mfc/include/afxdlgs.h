// The class library's dialog classes beyond CDialog: property pages and
// property sheets over the platform's PropertySheetA.
#pragma once

#include <afxwin.h>
#include <afxcmn.h>
#include <prsht.h>

#include "hbmfc/propsheet.h"
