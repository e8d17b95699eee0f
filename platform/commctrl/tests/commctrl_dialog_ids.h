// Ids of the dialogs the common controls' tests build from templates.
#pragma once

#define IDD_TIME_FILTER 101
#define IDD_PROGRESS 135
#define IDD_CLEAR_LOG 136
#define IDD_ORGANIZE 137

// The time filter dialog.
#define IDC_LAST 1000
#define IDC_PERIOD 1002
#define IDC_RANGE 1007
#define IDC_FROM_DATE 1060
#define IDC_TO_DATE 1061
#define IDC_FROM_TIME 1062
#define IDC_TO_TIME 1063

// The progress dialog.
#define IDC_PROGRESS_BAR 1004
#define IDC_OPERATION 1005

// The clear-log dialog.
#define IDC_ALL_RECORDS 1008
#define IDC_OLDER_THAN 1010
#define IDC_CLEAR_DATE 1012

// The organize dialog.
#define IDC_FAVORITES_TREE 1002
#define IDC_CAPTION 1008
