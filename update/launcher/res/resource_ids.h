// The update launcher's resource ids: its script, its splash and its tests.
#pragma once

#define IDS_UPDATING_UPDATE 1
#define IDS_LOADING_UPDATE 2
#define IDS_CANNOT_LOAD 101
#define IDS_NO_ENTRY_POINT 102
#define IDS_CANNOT_DELETE 103
#define IDS_CANNOT_MOVE 104
#define IDS_COMMAND_LINE_HELP 105
#define IDS_EXIT_CODES 106

#define IDD_LOADING 102
#define IDR_MAINFRAME 128
#define IDC_LOADING_TEXT 1000
