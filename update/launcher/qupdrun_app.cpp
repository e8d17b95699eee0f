// CQupdrunApp: the update launcher's start, which runs the engine and ends.
#include <afxwin.h>

#include <cstdio>
#include <string>

#include "base/module_path.h"
#include "base/resources/module_resources.h"
#include "interfaces/update_command_line.h"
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

void print_help() {
  CString text, codes;
  text.LoadString(IDS_COMMAND_LINE_HELP);
  codes.LoadString(IDS_EXIT_CODES);
  std::printf("%s\n%s\n", static_cast<const char*>(text), static_cast<const char*>(codes));
  std::fflush(stdout);
}

// Before anything starts: the help text on the standard output for a
// request of help (the launcher shows it in its box as well), and a word
// that looks like a switch but holds none, or a path that no switch takes,
// refused with one line. -1 when the launcher runs.
int answer_wrong_use(const char* arguments) {
  const std::string line = arguments ? arguments : "";
  bool help = mode_from_switches(line.c_str()) == help_requested;
  for (const update_word& w : read_update_arguments(line))
    if (w.kind == update_word_kind::switches && (w.text == "--help" || w.text == "-h")) help = true;
  if (help) {
    print_help();
    return exit_done;
  }
  const std::string refused = refused_word(line.c_str());
  if (refused.empty()) return -1;
  if (update_word_is_path(refused))
    std::fprintf(
        stderr,
        "qupdrun: unknown argument %s: a path (a word with a slash inside) is taken only after "
        "/update (qupdrun /? lists the switches)\n",
        echoed_word(refused).c_str());
  else
    std::fprintf(stderr, "qupdrun: unknown switch %s (qupdrun /? lists the switches)\n",
                 echoed_word(refused).c_str());
  return exit_wrong_use;
}

class CQupdrunApp : public CWinApp {
 public:
  BOOL InitInstance() override {
    localise(m_hInstance);
    exit_code_ = answer_wrong_use(m_lpCmdLine);
    // The help the launcher finds ("/?", "/h") is shown in its box as well.
    const bool box_help =
        exit_code_ == exit_done && mode_from_switches(m_lpCmdLine) == help_requested;
    if (exit_code_ >= 0 && !box_help) return FALSE;
    // The switches are looked for in the arguments only: the program's own
    // path may hold "/h" or any other of them.
    update_launcher launcher(module_folder(m_hInstance));
    exit_code_ = exit_code_of(launcher.run(m_lpCmdLine));
    // The runs were all: the program ends.
    return FALSE;
  }
  int ExitInstance() override {
    CWinApp::ExitInstance();
    // A script or a scheduled job tells a failed update by the code.
    return exit_code_ > 0 ? exit_code_ : exit_done;
  }

 private:
  int exit_code_ = -1;
};

CQupdrunApp theApp;

}  // namespace
