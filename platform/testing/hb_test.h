// Helpers shared by the tests of every folder: folders, files, helper
// processes. Windows, input and pictures: hb_recording.h, hb_input.h and
// hb_pictures.h.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "hb_waits.h"

namespace hbtest {

// The output folder that stands for the installation folder.
std::string out_dir();
// The folder of the test programs and their helper programs.
std::string test_dir();
// This process's machine root (made fresh by the test main).
std::string root_dir();
// A fresh, empty folder inside the root for one test's files.
std::string make_temp_dir(const std::string& hint = "t");

// A parameterised case's name from words that describe it: letters and
// digits kept, every other run one underscore ("new on missing" becomes
// new_on_missing), so test names never carry a printed value.
std::string case_name(const std::string& words);

// Writes a whole file; returns false on failure.
bool write_file(const std::string& path, const std::string& bytes);
// Reads a whole file; empty when it is missing.
std::string read_file(const std::string& path);

// What a program run to its end said and how it ended.
struct program_result {
  int code = -1;       // the exit code; 128 + the signal when a signal ended it
  std::string output;  // its standard output and error, as they came
};
// Runs a program (args[0] is its path) with exactly the environment given,
// nothing inherited, and waits for its end.
program_result run_program(const std::vector<std::string>& args, const std::vector<std::string>& env);
// This process's own environment, to hand on to a program it starts.
std::vector<std::string> this_environment();
// Runs a command line through /bin/sh with this process's environment, as
// popen() does, and waits for its end: its standard output (its standard
// error goes where the test's own goes, unless the command sends it
// elsewhere). One still running at the deadline is killed (128 + SIGKILL,
// and the output says so).
program_result run_shell(const std::string& command, DWORD deadline_ms = kWaitMs);

// A python3 script reaching the data sources of the machine root through
// pyodbc, as a user's own script would: whether the machine lacks pyodbc,
// and the script's run. Under the sanitizers python3 preloads their
// run-time, which our driver needs in a program not built with it.
bool pyodbc_missing();
program_result run_pyodbc_script(const std::string& script, const std::string& machine_root);

// A program running beside the test, its standard output and error on one
// pipe that the test reads as it goes.
class running_program {
 public:
  running_program() = default;
  running_program(const running_program&) = delete;
  running_program& operator=(const running_program&) = delete;
  ~running_program();  // kills it when still running

  // Which of the program's streams the test reads.
  enum class captured { output_and_errors, output_only };
  // Starts args[0] with exactly the environment given; false on failure.
  // Standard error not captured goes where the test's own goes.
  bool start(const std::vector<std::string>& args, const std::vector<std::string>& env,
             captured streams = captured::output_and_errors);
  // Starts args[0] with this process's environment.
  bool start(const std::vector<std::string>& args) { return start(args, this_environment()); }
  // Reads until a line holding text has come (true), or the output ended or
  // the deadline passed (false; output() then says it gave up).
  bool read_until(const std::string& text, DWORD deadline_ms = kWaitMs);
  // The next whole line it prints, with its line end; empty when the
  // output ended or the deadline passed first (output() then says it gave up).
  std::string read_line(DWORD deadline_ms = kWaitMs);
  // Takes what has been printed so far without waiting.
  void drain();
  void send_signal(int sig) const;
  // Whether the program has ended, without waiting; its code as wait()
  // gives it, and the rest of its output read.
  bool exited(int& code);
  // Reads the rest of the output and waits for the end: the exit code, or
  // 128 + the signal that ended it. A program still running at the deadline
  // is killed (128 + SIGKILL, and output() says so).
  int wait(DWORD deadline_ms = kWaitMs);
  int pid() const { return pid_; }
  const std::string& output() const { return output_; }

 private:
  bool read_more(std::chrono::steady_clock::time_point end, bool& timed_out);

  int pid_ = -1;
  int out_ = -1;
  std::string output_;
  size_t searched_ = 0;  // output before this has no line with the text asked for
};

// Waits for the end of a child this process started itself (fork,
// posix_spawn) and reaps it; code gets its exit code, or 128 + the signal
// that ended it. One still running at the deadline is killed (and reaped),
// and the wait fails naming what.
testing::AssertionResult child_ended(int pid, DWORD deadline_ms, const char* what, int* code = nullptr);

// Whether a descriptor (a pipe, a socket, a listening socket) has something
// to read, or its end, before the deadline.
bool readable_within(int fd, DWORD deadline_ms = kWaitMs);
// read() from a pipe or socket that gives up at the deadline: what read()
// returns, or -1 with errno ETIMEDOUT when nothing came in time.
long read_within(int fd, void* buffer, size_t size, DWORD deadline_ms = kWaitMs);

// A folder in the system's temporary folder that other users can reach
// (as /tmp itself), removed with all it holds at the end.
struct open_temp_dir {
  open_temp_dir();
  ~open_temp_dir();
  std::string path;
};

// Helper programs started at once but held until release(): each waits for a
// byte on its standard input, so concurrent work really overlaps.
class held_processes {
 public:
  held_processes() = default;
  held_processes(const held_processes&) = delete;
  held_processes& operator=(const held_processes&) = delete;
  ~held_processes();

  // Starts program with args (args[0] is the program name); false on failure.
  bool start(const std::vector<std::string>& args);
  // Lets every started program go.
  void release();
  // Waits for each program; true when all exited with code 0. One still
  // running at the deadline is killed and counts as failed.
  bool wait_all_succeeded();

 private:
  std::vector<int> pids_;
  std::vector<int> go_fds_;
};

}  // namespace hbtest
