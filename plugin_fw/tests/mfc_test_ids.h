// Ids of the class-library part's test templates.
#pragma once

// Numbers the test resources: dialogs from 100, controls from 1001, and strings at 200 and 353, so
// the groups do not overlap.
#define IDD_HELP 100
#define IDD_NO_HELP 101
#define IDD_PAGE_WIDE 102
#define IDD_PAGE_TALL 103
#define IDD_CHECKLIST 104
#define IDD_PAGE_NO_TEMPLATE 105
#define IDD_SHEET_PAGE 106

#define IDC_NAME 1001
#define IDC_OPTION 1002
#define IDC_CHECKS 1003
#define IDC_LABEL 1004
#define IDC_PAGE_EDIT 1005
#define IDC_PAGE_LIST 1006
#define IDC_PAGE_COMBO_EX 1007

#define IDS_SHEET_CAPTION 200
#define IDS_OPTIONS_CAPTION 353
