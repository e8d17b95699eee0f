// Resource identifiers of the banner blocker module (bannerguard.hfp): its
// strings, menu, icons and dialogs. The pane's texts keep the small ids the
// statistics pane's texts have in every plug-in of this kind.
#pragma once

#define IDI_BANNERGUARD 1
#define IDR_AD_MENU 110
#define IDD_AD_TRASHCAN 105
#define IDI_AD_TRASHCAN 108

// "Ad Trashcan"
#define IDC_TRASH_PROMPT 8000
#define IDC_TRASH_LINE 1020
#define IDC_TRASH_WHOLE 1014
#define IDC_TRASH_PORTION 1015
#define IDC_TRASH_PORTION_TEXT 1019

#define IDS_PANE_ACTION 6
#define IDS_PANE_COUNT 7
#define IDS_PANE_SESSION 10
#define IDS_PANE_TODAY 11
#define IDS_PANE_ALL 12
#define IDS_PANE_HEADER 13
#define IDS_PANE_HINT 14
#define IDS_PANE_PRESETS 15
#define IDS_PANE_LOG 16
#define IDS_PANE_NEW_FILTER 17
#define IDS_TITLE 102
#define IDS_COL_DATE_TIME 464
#define IDS_COL_REASON 496
#define IDS_COL_DETAILS 498
#define IDS_COL_KEYWORD 499
#define IDS_REASON_SIZE 509
#define IDS_REASON_URL 510
#define IDS_REASON_REQUEST 511
#define IDS_REASON_IMAGE 513
#define IDS_COUNTER_SIZE 517
#define IDS_COUNTER_KEYWORD 518

#define ID_ADS_BLOCKING 4021
#define ID_ADS_PROPERTIES 4024
#define ID_SIZE_BLOCKING 4025

// "Ads Properties" and "Trusted Sites"
#define IDS_SHEET_TITLE 353
#define IDS_RESET_KEYWORDS 4050
#define IDS_RESET_CAPTION 4051
#define IDS_RESET_SIZES 4052
#define IDD_HTMLS_PAGE 142
#define IDD_SIZES_PAGE 115
#define IDD_MISC_PAGE 8010
#define IDD_TRUSTED_SITES 8011
#define IDC_ENABLE_ADS 1002
#define IDC_IMPORT_LIST 8003
#define IDC_KEYWORDS_DEFAULT 1014
#define IDC_ENABLE_SIZE 8002
#define IDC_WIDTH 1012
#define IDC_HEIGHT 1011
#define IDC_SIZES 1010
#define IDC_SIZE_ADD 1014
#define IDC_SIZE_REMOVE 1018
#define IDC_SIZE_MODIFY 3
#define IDC_SIZES_DEFAULT 1015
#define IDC_TRANSPARENT 1000
#define IDC_TEXT_AD 1001
#define IDC_EDIT_LIST 1002
#define IDC_AD_OBJECTS 1003
#define IDC_STRING_EDIT 1047
#define IDC_STRING_LIST 1031
#define IDC_STRING_ADD 1030
#define IDC_STRING_REMOVE 1013
#define IDC_STRING_MODIFY 1012
