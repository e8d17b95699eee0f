// Templates and control ids of hb_cmn's dialogs, for its resource script and
// for the scripts of tests that drive the dialogs (macros, so the resource
// compiler reads them too).
#pragma once

#define IDD_HB_CMN_ADDRESSES 101
#define IDD_HB_CMN_PORTS 102
#define IDD_HB_CMN_PROTOCOLS 103
#define IDD_HB_CMN_COLUMNS 104

// Address dialog: a multi-line edit, one address a line.
#define IDC_HB_CMN_ADDRESSES 1001
// Port dialog: an edit with the port list.
#define IDC_HB_CMN_PORTS 1002
// Protocol dialog: an edit with the protocol list.
#define IDC_HB_CMN_PROTOCOLS 1003
// Column dialog: a list view with check boxes, one column a line, and the
// buttons that move the selected line.
#define IDC_HB_CMN_COLUMNS 1004
#define IDC_HB_CMN_UP 1005
#define IDC_HB_CMN_DOWN 1006
// Every dialog: the line that says what to type.
#define IDC_HB_CMN_HINT 1007
