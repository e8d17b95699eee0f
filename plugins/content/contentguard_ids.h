// Resource identifiers of the active-content module (contentguard.hfp):
// its strings, menu and icons. The item, group and state texts keep the
// ids of the item tables (model/item_tables.cpp).
#pragma once

#define IDI_CONTENTGUARD 1
#define IDR_WEB_MENU 108
#define IDI_CONTENTGUARD_LARGE 109
#define IDI_GROUP_OPTIMIZATION 120
#define IDI_GROUP_SCRIPTING 121
#define IDI_GROUP_PRIVACY 122

#define IDS_TITLE 1000
#define IDS_PANE_ITEM 1001
#define IDS_PANE_COUNT 1003
#define IDS_PANE_SESSION 1004
#define IDS_PANE_TODAY 1005
#define IDS_PANE_ALL 1006
#define IDS_PANE_HEADER 1007
#define IDS_PANE_HINT 1008
#define IDS_PANE_PRESETS 1009
#define IDS_PANE_LOG 1010
#define IDS_PANE_NEW_FILTER 1011

#define IDS_COL_DATE_TIME 464
#define IDS_COL_ACTION 465
#define IDS_COL_URL 466
#define IDS_COL_DETAILS 467

#define ID_WEB_FILTERING 4000
#define ID_MAIL_FILTERING 4001
#define ID_PROPERTIES 4507
