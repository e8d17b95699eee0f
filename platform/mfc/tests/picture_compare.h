// Pictures of windows against committed references. One helper, so that the
// comparison can move to the window test kit in one place.
#pragma once

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

namespace mfctest {

// Writes the window's picture beside the test program (mfc_pictures/) and
// compares it pixel by pixel with pictures/<name>.png of the tests' sources.
// HB_UPDATE_PICTURES=1 makes the new picture the reference instead.
testing::AssertionResult matches_reference(HWND window, const std::string& name);

}  // namespace mfctest
