// The wizard's resource and control ids, shared by its pages, its resource
// script and its tests.
#pragma once

// Dialogs; a page's dialog id is also what wizard navigation returns to
// move to it.
#define IDD_LOADING 102
#define IDD_PAGE_UPDATE_TYPE 106
#define IDD_PAGE_CUSTOM 107
#define IDD_PAGE_RESTART 108
#define IDD_PAGE_FINAL 109
#define IDD_PAGE_PROGRESS 110
#define IDD_PAGE_ERROR 111
#define IDD_PAGE_RESTORE 1004
#define IDD_PROXY 1006
#define IDD_TYPE 1007

// Strings.
#define IDS_WIZARD_CAPTION 1
#define IDS_SETTINGS_CAPTION 228
#define IDS_SETTINGS_BUTTON 229
#define IDS_PROXY_SERVER_MISSING 18
#define IDS_PROXY_PORT_MISSING 19
#define IDS_PROXY_PORT_RANGE 20

// Icon and bitmap.
#define IDI_WIZARD 128
#define IDB_WIZARD_LOGO 1001

// Controls of the pages and the sheet.
#define IDC_PAGE_TITLE 1000
#define IDC_LOADING_TEXT 1000
#define IDC_SETTINGS_BUTTON 1022
#define IDC_PAGE_LOGO 2003

#define IDC_NO_PROXY 1023
#define IDC_USE_PROXY 1024
#define IDC_PROXY_SERVER 1025
#define IDC_PROXY_PORT 1026
#define IDC_AUTO_PROXY 1027
#define IDC_PROXY_SERVER_LABEL 1028
#define IDC_PROXY_PORT_LABEL 1029
#define IDC_PROXY_AUTH 1033
#define IDC_PROXY_USER 1034
#define IDC_PROXY_PASSWORD 1035
#define IDC_PROXY_USER_LABEL 1036
#define IDC_PROXY_PASSWORD_LABEL 1037

#define IDC_STABLE 1038
#define IDC_CURRENT 1039
