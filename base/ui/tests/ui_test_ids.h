// Resource ids of the window tests.
#pragma once

#define IDB_CHECK_ON 167
#define IDB_CHECK_OFF 168
#define IDB_CHECK_NA 169

#define IDI_SHIELD 201
#define IDI_SHIELD48 202
#define IDI_EIGHT_BIT 203
#define IDI_TRUE_COLOR 204
#define IDI_HALF_BLACK 205

#define IDD_OPENING 300
#define IDC_ICON_SHIELD 1001
#define IDC_ICON_NAMED 1002
#define IDC_ICON_MISSING 1003
#define IDC_LIST 1010
#define IDC_COMBO 1011
#define IDC_COMBO_EX 1012
#define IDC_LABEL 1013
#define IDC_NAME 1014
#define IDC_CHECKS 1020

#define IDD_CHECKS 301
#define IDC_CHECKS_TITLE 1021
#define IDC_ICON_SMALL 1022

#define IDI_SHIELD_PNG 206
