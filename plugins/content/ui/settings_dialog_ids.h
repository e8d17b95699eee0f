// Resource identifiers of the active-content settings sheet, its pages and
// the site dialogs: templates, controls and their texts.
#pragma once

#define IDD_HOST_LIST_PAGE 101
#define IDD_EDIT_HOST 103
#define IDD_FIND_HOST 112
#define IDD_ADD_HOST 113
#define IDD_MAIL_PAGE 114
#define IDD_WWW_PAGE 115

// The pages' and dialogs' icons, and the site list's images.
#define IDI_MAIL_PAGE 2
#define IDI_SITE 102
#define IDI_WWW_PAGE 109
#define IDI_SITE_OWN 115
#define IDI_FIND 116
#define IDI_POLICY 117
#define IDI_ADD_SITE 137

#define IDC_TREE 1002
#define IDC_RESET 1011
#define IDC_ADD 1011
#define IDC_REMOVE 1012
#define IDC_BOX 1021
#define IDC_HOSTS 1030
#define IDC_PROPERTIES 1031
#define IDC_FIND 1032
#define IDC_FIND_TEXT 1033
#define IDC_SITE_COMBO 1035
#define IDC_ADD_TEXT 1037
#define IDC_DESCRIPTION 1039
#define IDC_NEW_SITES 1040
#define IDC_LEGEND_OWN 1042
#define IDC_LEGEND_DEFAULT 1043
#define IDC_LEGEND_BLUE 1044
#define IDC_LEGEND_GRAY 1045
#define IDC_FILTERING 1046
#define IDC_SITE_ICON 1047
#define IDC_FIND_HINT 1048
#define IDC_SITE_EDIT 1049
#define IDC_HEADING_MAIL 1043
#define IDC_HEADING_WWW 1044

// The first choice button; one per allowed state of the selected item.
#define IDC_CHOICE_FIRST 102
#define IDC_CHOICE_LAST 112

#define IDS_SHEET_TITLE 3
#define IDS_CONFIRM_REMOVE 101
#define IDS_NO_HOST_NAME 102
#define IDS_HOST_LISTED 103
#define IDS_NO_SEARCH_TEXT 104
#define IDS_HOST_NOT_FOUND 105
#define IDS_FIND_NEXT 106
#define IDS_FIND 107
#define IDS_USE_GLOBAL 133
#define IDS_HOST_COLUMN 136
#define IDS_MESSAGE_CAPTION 137  // "Active Content", with the assistants' strings
#define IDS_DETAILS_COLUMN 138
#define IDS_DISABLED 139
#define IDS_EDIT_TITLE 1014
#define IDS_FEATURE_COLUMN 1012
#define IDS_SETTING_COLUMN 1013
