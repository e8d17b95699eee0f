// Helpers shared by the core's tests.
#pragma once

#include <string>

#include <windows.h>
#include "hb_test.h"

namespace coretest {

// Starts the helper program with the given arguments (a command line tail).
inline PROCESS_INFORMATION start_helper(const std::string& args) {
  std::string line = "\"" + hbtest::test_dir() + "/core_helper\" " + args;
  STARTUPINFOA si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) pi = {};
  return pi;
}

// Waits for a helper and gives its exit code (~0u when it did not end: it
// is ended then, so that nothing outlives the test).
inline DWORD finish_helper(PROCESS_INFORMATION& pi, DWORD timeout_ms = 30000) {
  DWORD code = ~0u;
  if (WaitForSingleObject(pi.hProcess, timeout_ms) == WAIT_OBJECT_0) GetExitCodeProcess(pi.hProcess, &code);
  else TerminateProcess(pi.hProcess, 1);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  pi = {};
  return code;
}

// A name unique to this test process, for named objects.
inline std::string unique_name(const std::string& hint) {
  return "hbcore-" + hint + "-" + std::to_string(GetCurrentProcessId());
}

}  // namespace coretest
