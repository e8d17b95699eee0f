// The corporate update's events: the source "qupdate", registered with the
// engine's library as its message file, open for one run.
#pragma once

#include <windows.h>

class event_report {
 public:
  // Registers the source (failures are traced, the run goes on) and opens
  // it.
  event_report();
  // Closes the source.
  ~event_report();
  event_report(const event_report&) = delete;
  event_report& operator=(const event_report&) = delete;

  // One event of the library's message table, with at most one insert.
  void report(DWORD id, WORD type, const char* insert);

 private:
  HANDLE source_ = nullptr;
};
