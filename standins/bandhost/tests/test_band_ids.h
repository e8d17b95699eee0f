// The test band of the browser stand-in's tests: its class, button, module,
// log and the switches its exports set.
#pragma once

#include <windows.h>

namespace hbtest {

// {6A3F2B10-5C4D-4E8F-9A1B-2C3D4E5F6A70}
constexpr CLSID CLSID_TestBand = {0x6A3F2B10, 0x5C4D, 0x4E8F, {0x9A, 0x1B, 0x2C, 0x3D, 0x4E, 0x5F, 0x6A, 0x70}};
constexpr char kTestBandId[] = "{6A3F2B10-5C4D-4E8F-9A1B-2C3D4E5F6A70}";
constexpr char kTestBandButton[] = "{6A3F2B11-5C4D-4E8F-9A1B-2C3D4E5F6A70}";
constexpr char kTestBandModule[] = "test_band.dll";
constexpr char kTestBandLog[] = "test_band.log";
constexpr char kTestBandName[] = "Test Band";
constexpr char kTestBandButtonText[] = "Test Band Button";
// The width it registers as its "BarSize".
constexpr int kTestBandWidth = 230;
// The headers of the navigation its command at offset 1 asks for.
constexpr char kTestBandHeaders[] = "Cache-Control: no-cache\r\nConnection: Keep-Alive\r\n";

// Exports: a switch each, TRUE or FALSE.
//   TestBandHoldModule: DllCanUnloadNow answers S_FALSE while it is on.
//   TestBandPinWidth: the bar frame it watches answers HTBORDER where it
//     would answer HTRIGHT.
//   TestBandCancelNavigation: it cancels every BeforeNavigate2.
typedef void (*test_band_switch)(BOOL on);

}  // namespace hbtest
