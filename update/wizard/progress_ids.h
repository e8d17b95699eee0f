// The progress page's controls and strings, shared by the page, its
// resource script and its tests.
#pragma once

#define IDC_PROGRESS_BAR 1000
#define IDC_PROGRESS_STATE 1005
#define IDC_PROGRESS_SIZE 1006
#define IDC_PROGRESS_ESTIMATE 1007
#define IDC_PROGRESS_TITLE 1008

#define IDS_ESTIMATE_HOURS 174
#define IDS_ESTIMATE_MINUTES 175
#define IDS_ESTIMATE_SECONDS 176
#define IDS_DOWNLOADING_COMPONENTS 201
#define IDS_CALCULATING_TIME 202
#define IDS_TOTAL_SIZE 203
#define IDS_ESTIMATE_LEFT 205
#define IDS_UPDATING_APP 220
#define IDS_COPYING_FILES 221
