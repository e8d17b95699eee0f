// Resource numbers of the test visual style's style library.
#pragma once

#define IDB_MAIN_CAPTION 100
#define IDB_CAPTION 101
#define IDB_ARROW_COLLAPSED 110
#define IDB_ARROW_EXPANDED 111
#define IDB_ARROW_COLLAPSED_HOT 112
#define IDB_ARROW_EXPANDED_HOT 113
#define IDB_BACKDROP 120
#define IDB_NO_ALPHA 130
#define IDB_TOP_DOWN 131

#define IDS_FACE 1
#define IDS_SIZE 2
#define IDS_WEIGHT_NORMAL 3
#define IDS_WEIGHT_BOLD 4
#define IDS_LONG_FACE 5
