// Resource ids of the test module.
#pragma once

#define IDS_FIRST 100
#define IDS_SECOND 101
#define IDS_LAST_OF_BLOCK 111
#define IDS_NEXT_BLOCK 112
#define IDD_OPTIONS 200
#define IDC_NAME 1001
#define IDC_AGREE 1002
#define IDM_POPUP 300
#define ID_FILE_OPEN 40001
#define ID_FILE_SAVE 40002
#define ID_FILE_EXIT 40003
#define IDA_MAIN 400
#define IDI_MULTI 500
#define IDB_SMALL 600
#define IDC_POINTER 700
#define IDR_BLOB 800
#define IDR_CUSTOM 801
#define RT_CUSTOM_TYPE 300
