// Ids of the pages the property sheet tests build from resources.
#pragma once

#define IDD_PAGE_GENERAL 401
#define IDD_PAGE_PORTS 402
#define IDD_WIZ_WELCOME 411
#define IDD_WIZ_OPTIONS 412
#define IDD_WIZ_EXTRA 413
#define IDD_WIZ_DONE 414

#define IDC_PAGE_NAME 1101
#define IDC_PAGE_ENABLED 1102
#define IDC_PAGE_STOP 1103
#define IDC_PAGE_PORTS 1104

#define IDS_SHEET_CAPTION 420
