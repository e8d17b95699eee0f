// The classes and names of the test snap-in module, shared by the module and
// the tests that register and run it.
#pragma once

#include <windows.h>

namespace hbtest {

inline constexpr CLSID CLSID_TestSnapin = {0x7E57C0A1, 0x0001, 0x4B1D, {0x9A, 0x00, 0x10, 0x20, 0x30, 0x40, 0x50, 0x01}};
inline constexpr CLSID CLSID_TestSnapinAbout = {0x7E57C0A1, 0x0002, 0x4B1D, {0x9A, 0x00, 0x10, 0x20, 0x30, 0x40, 0x50, 0x02}};
inline constexpr CLSID CLSID_TestSnapinControl = {0x7E57C0A1, 0x0003, 0x4B1D, {0x9A, 0x00, 0x10, 0x20, 0x30, 0x40, 0x50, 0x03}};
inline constexpr char kTestSnapinName[] = "Test Snap-in";
inline constexpr char kTestSnapinModule[] = "test_snapin.dll";
inline constexpr char kTestSnapinLog[] = "test_snapin.log";

}  // namespace hbtest
