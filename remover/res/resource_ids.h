// The uninstaller's resource ids: its script, its pages and its tests.
#pragma once

#define IDD_REMOVE_CONFIG 104
#define IDD_FEEDBACK 105
#define IDB_SIDE 106
#define IDR_MAINFRAME 128

#define IDC_SEND_FEEDBACK 1000
#define IDC_NO_FEEDBACK 1001
#define IDC_REMOVE_CONFIG 1005
#define IDC_SIDE_PICTURE 1010

#define IDS_CANCEL_QUESTION 200
#define IDS_CANCEL_CAPTION 201
