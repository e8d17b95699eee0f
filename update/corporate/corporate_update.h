// The unattended corporate update: the description and the components
// fetched from the corporate server, the scripts run without a window, and
// the outcome reported to the event log under the source "qupdate".
#pragma once

#include "update/corporate/qnmp_download.h"

class CInstHost;
class event_report;

class corporate_update {
 public:
  // Starts Windows Sockets 1.0 for the run.
  corporate_update();
  ~corporate_update();
  corporate_update(const corporate_update&) = delete;
  corporate_update& operator=(const corporate_update&) = delete;

  // 0 done, 2 reload the engine, 3 failed. The application to update is
  // the run's ("/update:").
  int run_corporate();

  qnmp_download& downloads() { return downloads_; }

 private:
  // Step by step: the components' list, then the scripts.
  bool build_download_list();
  int install(CInstHost& host, event_report& events);

  qnmp_download downloads_;
  bool sockets_started_ = false;
};

// One unattended corporate update for the engine's run entry: 0 done, 2
// reload the engine, 3 failed.
int run_corporate();
