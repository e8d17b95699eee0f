// Resource and control ids of the class library's test program.
#pragma once

#define IDD_DDX 300
#define IDD_PICTURE 301
#define IDD_MISSING 399

#define IDC_NAME 1001
#define IDC_CITY 1002
#define IDC_LIST 1003
#define IDC_TOOLBAR_PLACE 1004  // where the picture dialog's toolbar goes
#define IDC_MISSING 1099

#define IDS_TEST_TEXT 400
#define IDS_LONG_TEXT 401  // 300 characters
#define IDS_MISSING 499

#define IDB_SWATCH 500  // two 4 x 4 images, magenta corners
#define IDB_ARROWS 501  // three 16 x 15 images: blank, up arrow, down arrow on light grey
#define IDB_STATES 502  // four 16 x 16 boxes on magenta: cleared, checked, partly checked, fixed
#define IDB_MISSING_BITMAP 599

// A modeless dialog.
#define IDD_MODELESS 302

// Property pages.
#define IDD_PAGE_NAME 310
#define IDD_PAGE_CITY 311
#define IDD_PAGE_LAST 312
#define IDS_CITY_TITLE 410
#define IDS_SHEET_TITLE 411
