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

// The rule assistants' dialog, its controls, texts and item icons.
#define IDD_LEARNING 105
#define IDC_LEARN_ALLOW 1018
#define IDC_LEARN_BLOCK 1019
#define IDC_LEARN_EDIT_HOST 1020
#define IDC_LEARN_DEFAULT 1016
#define IDC_LEARN_ALLOW_ONCE 1013
#define IDC_LEARN_BLOCK_ONCE 1014
#define IDC_LEARN_OK_NO_ENTER 1000
#define IDS_ASSISTANT_CAPTION 137
#define IDS_HOST_PROPERTIES 233
#define IDS_HOST_ALLOW 234
#define IDS_HOST_BLOCK 235
#define IDS_ITEM_RULE_ASSISTANT 240
#define IDS_ITEM_ALLOW 241
#define IDS_ITEM_BLOCK 242
#define IDS_MUST_CHOOSE 243
#define IDS_HOST_RULE_ASSISTANT 244
#define IDI_LEARN_JAVA 133
#define IDI_LEARN_COOKIES 134
#define IDI_LEARN_FLASH 136
#define IDI_LEARN_HOST 138
#define IDI_LEARN_JAVASCRIPT 140
#define IDI_LEARN_VBSCRIPT 141
#define IDI_LEARN_POPUPS 142
#define IDI_LEARN_SCRIPTING_ACTIVEX 143
#define IDI_LEARN_REFERRERS 144

#define ID_WEB_FILTERING 4000
#define ID_MAIL_FILTERING 4001
#define ID_PROPERTIES 4507
