// Ids of the test program's dialogs and controls.
#pragma once

#define IDD_SAMPLE 100
#define IDD_PLAIN 101
#define IDD_NESTED 102
#define IDD_INPUTS 103
#define IDC_LABEL 1001
#define IDC_NAME 1002
#define IDC_AGREE 1003
#define IDC_FAST 1004
#define IDC_SLOW 1005
#define IDC_GROUP 1006
#define IDC_LIST 1007
#define IDC_COMBO 1008
#define IDC_PANE 1009
#define IDC_INNER_EDIT 1010
#define IDC_INNER_CHECK 1011
#define IDC_NUMBER 1012
#define IDC_NOTES 1013
