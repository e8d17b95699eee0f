// The test module's class and interface.
#pragma once

#include <windows.h>

// {6F1C2A10-5B7E-4D2A-9C11-3E5D7A9B0C21}
const CLSID CLSID_TestCounter = {0x6F1C2A10, 0x5B7E, 0x4D2A, {0x9C, 0x11, 0x3E, 0x5D, 0x7A, 0x9B, 0x0C, 0x21}};
// {6F1C2A11-5B7E-4D2A-9C11-3E5D7A9B0C21}
const IID IID_ITestCounter = {0x6F1C2A11, 0x5B7E, 0x4D2A, {0x9C, 0x11, 0x3E, 0x5D, 0x7A, 0x9B, 0x0C, 0x21}};

struct ITestCounter : public IUnknown {
  virtual LONG STDMETHODCALLTYPE Next() = 0;
};
