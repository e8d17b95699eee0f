// Resource ids of the bars' tests: the strings of the grid's header bar and
// the arrows of the column choosers' toolbars.
#pragma once

#define IDS_REFRESH 30000
#define IDS_ADD_FILTER 30002
#define IDS_EDIT_FILTER 30003
#define IDS_REMOVE_FILTER 30004

#define IDB_ARROWS 175  // three 16 x 15 images: blank, up arrow, down arrow on light grey

#define IDD_CHOOSER 200        // a column chooser's dialog with a placeholder for its toolbar
#define IDC_HEADERS_BAR 1063   // the placeholder
#define IDH_HEADERS_BAR 51063  // its help id
