// Pages of one size: the sheets of the framework (property_sheet_impl and
// CHelpPropertySheet) give every page the largest page's size.
#pragma once

#include <commctrl.h>
#include <windows.h>

// The largest cx and cy over the pages that carry their template in memory
// (PSP_DLGINDIRECT), written into each of those templates, which must be
// writable.
void even_page_template_sizes(const PROPSHEETPAGEA* pages, UINT count);
