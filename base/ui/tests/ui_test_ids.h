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
