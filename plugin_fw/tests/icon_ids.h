// Resource ids of the test icons (icons.rc).
#pragma once

#define IDI_SHIELD 201
#define IDI_HALF_BLACK 202
#define IDI_TRUE_COLOR 203
#define IDI_DEEP_FIRST 204
#define IDI_NO_ALPHA 205
#define IDI_MISSING 299
