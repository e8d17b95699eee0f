// CQupdrunApp: the update launcher's start, which runs the engine and ends.
#include <afxwin.h>

#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>

#include "base/module_path.h"
#include "base/resources/module_resources.h"
#include "res/resource_ids.h"
#include "update_launcher.h"

namespace {

// The texts of the machine's language over the program's resources.
void localise(HINSTANCE instance) {
  _resource_set& resources = module_resource_set();
  const std::string language = read_language_code();
  resources.set_property("build", "492");
  resources.load_macros((module_folder(instance) + "rc_macro.lst").c_str(), language.c_str());
  resources.load(instance, language.c_str());
  resources.clear();
}

// The switches the launcher and the engine read; "/update" takes the
// program's name after it or after a colon.
bool known_switch(const std::string& word) {
  static const char* const kSwitches[] = {"/install", "/download", "/makeinfo", "/nobackup", "/restore",
                                          "/nodial",  "/nonetcheck", "/check",  "/invisible", "/corporate"};
  for (const char* known : kSwitches)
    if (word == known) return true;
  return word == "/update" || word.rfind("/update:", 0) == 0;
}

// Before anything starts: the help text on the standard output for a
// request of help (the launcher shows it in its box as well), and a word
// of another program's form or an unknown switch refused with one line.
// -1 when the launcher runs.
int answer_wrong_use(const char* arguments) {
  std::istringstream words(arguments ? arguments : "");
  std::string refused;
  bool help = false;
  for (std::string word; words >> word;) {
    if (word == "--help" || word == "-h" || word.rfind("/h", 0) == 0 || word == "/?")
      help = true;
    else if (refused.empty() && (word[0] == '-' || (word[0] == '/' && !known_switch(word))))
      refused = word;
  }
  if (!help && refused.empty()) return -1;
  if (!refused.empty() && !help) {
    std::fprintf(stderr, "qupdrun: unknown switch '%s' (qupdrun /? lists the switches)\n", refused.c_str());
    return 2;
  }
  CString text;
  text.LoadString(IDS_COMMAND_LINE_HELP);
  std::printf("%s\n", static_cast<const char*>(text));
  std::fflush(stdout);
  return 0;
}

class CQupdrunApp : public CWinApp {
 public:
  BOOL InitInstance() override {
    localise(m_hInstance);
    exit_code_ = answer_wrong_use(m_lpCmdLine);
    // "/?" and "/h" go on to the launcher, which shows the help in its box.
    const bool box_help = exit_code_ == 0 && (std::strstr(m_lpCmdLine, "/?") || std::strstr(m_lpCmdLine, "/h"));
    if (exit_code_ >= 0 && !box_help) return FALSE;
    // The switches are looked for in the arguments only: the program's own
    // path may hold "/h" or any other of them.
    update_launcher launcher(module_folder(m_hInstance));
    launcher.run(m_lpCmdLine);
    // The runs were all: the program ends.
    return FALSE;
  }
  int ExitInstance() override {
    const int code = CWinApp::ExitInstance();
    return exit_code_ > 0 ? exit_code_ : code;
  }

 private:
  int exit_code_ = -1;
};

CQupdrunApp theApp;

}  // namespace
