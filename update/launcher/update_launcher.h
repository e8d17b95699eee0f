// The update launcher's work, apart from its application object: the single
// instance, the run mode from the switches, the engine runs, the engine's
// self-replacement and the crash hand-off. Used by qupdrun and its tests,
// which run it in their own process.
#pragma once

#include <afxwin.h>
#include <windows.h>

#include <memory>
#include <string>

class CLoadingDlg;

// mode_from_switches's answer for "/?" and "/h".
inline constexpr int help_requested = -1;
// The run mode the switches in arguments ask for, each found as a
// case-sensitive substring of a word that is no path and no operand of
// "/update" (interfaces/update_command_line.h).
int mode_from_switches(const char* arguments);
// Whether such a word of arguments holds the switch name.
bool switch_given(const char* arguments, const char* name);
// The first word of arguments that is a path other than the operand of
// "/update", or that starts with "/" or "-" and holds no switch of the
// launcher or the engine; "" when there is none.
std::string refused_word(const char* arguments);
// A refused word as its error line shows it, in single quotes: control
// bytes escaped ("\x1b"), and a long word cut to its start, followed by
// its length and that it was cut.
std::string echoed_word(const std::string& word);

// The object handed to the engine: store a text, hand out a copy of a
// second one that stays empty. Its two slots are all it has.
class launcher_host {
 public:
  virtual void set_text(const char* text);
  virtual CString copy_text();

 private:
  CString text_;
  CString other_;
};

// The engine's build number as it last answered (0 before), for the crash
// hand-off; and the hand-offs made in this process.
int engine_build();
void set_engine_build(int build);
int crash_handoffs();
// The filter of the engine call: the reporter started once per process,
// the exception handled.
LONG WINAPI crash_handoff(EXCEPTION_POINTERS* exception);

// What run answers when the launcher ended before any engine run: the help
// was shown; another launcher runs.
inline constexpr int launcher_ended_early = -1;
inline constexpr int launcher_not_alone = -2;

// The program's exit codes, which "qupdrun --help" lists.
inline constexpr int exit_done = 0;       // installed, or nothing to do (or the help shown)
inline constexpr int exit_failed = 1;     // failed or cancelled
inline constexpr int exit_wrong_use = 2;  // a switch not understood
inline constexpr int exit_not_alone = 3;  // another launcher runs: nothing done
// The exit code of what run answered.
int exit_code_of(int result);
// Results 2 that one launcher run follows; the next one stops it.
inline constexpr int max_engine_reloads = 3;

class update_launcher {
 public:
  // folder: the launcher's own folder, with its separator.
  explicit update_launcher(std::string folder);
  ~update_launcher();
  update_launcher(const update_launcher&) = delete;
  update_launcher& operator=(const update_launcher&) = delete;

  // The whole start: single instance, splash, mode, run loop, clean-up.
  // The result that ended the loop, launcher_ended_early after the help or
  // launcher_not_alone when another launcher runs.
  int run(const char* arguments);
  // One engine run in the crash guard: 0, 2 or 3 (and whatever else the
  // engine answers); 3 when it could not be loaded or crashed.
  int call_engine(int mode, const char* arguments);
  // The pending copies renamed onto the live files; false when one failed.
  bool self_update();

  const std::string& engine_path() const { return engine_path_; }

 private:
  friend DWORD WINAPI engine_call_body(LPVOID argument);
  int run_loop(int mode, const char* arguments);
  int load_and_run(int mode, const char* arguments);
  void show_splash(UINT text);
  void hide_splash();

  std::string folder_;
  std::string engine_path_;
  launcher_host host_;
  std::unique_ptr<CLoadingDlg> splash_;
};
