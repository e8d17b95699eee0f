// CQupdateApp: the engine library's application object, which carries the
// IUpdate object that GetUpdateInterface hands out.
#pragma once

#include <afxwin.h>

#include "interfaces/update_interface.h"

// The engine's build, also the resource script's macro "build". The tests
// build a later engine from the same sources with another number.
#ifndef QUPDATE_BUILD
#define QUPDATE_BUILD 492
#endif
inline constexpr int kEngineBuild = QUPDATE_BUILD;

class engine_update : public IUpdate {
 public:
  int set_host(void* host) override;
  int run(int mode, const char* command_line) override;
  int get_build() override;

 private:
  // The launcher's object; kept, never called.
  void* host_ = nullptr;
};

class CQupdateApp : public CWinApp {
 public:
  CQupdateApp() : CWinApp(nullptr) {}
  BOOL InitInstance() override;
  int ExitInstance() override;

  engine_update update;
};

CQupdateApp& engine_app();

// One update run: the steps between the settings and the wizard or the
// corporate update; 0 done, 2 reload, 3 failed.
int run_update(CQupdateApp& app, int mode, const char* command_line);

// The language's resource script replaced by the pending copy an earlier
// update left beside it.
void swap_language_script(HINSTANCE instance);
