// The host's feed (--feed FILE): what a person would do in the host, one
// line per turn of the host's message loop, so that a modal dialog a line
// opens runs its own loop as under the real host and later lines reach it.
// Each line run is journaled ("feed <line>").
//
//   menu <plugin> <id>        code 32 with the command id
//   props <plugin>            code 35 with the main window as parent
//   deny-changes on|off       query 5 answers 0 (on) or 1 (off)
//   report-answer <plugin> <value>
//                             the last report answered (report set, code 0)
//   ac <operation> ...        the active-content service (host_feed_ac.h)
//   ads <operation> ...       the banner blocker's service (host_feed_ads.h)
//   unload <plugin>           code 8 to the others, then its end commands
//   load <plugin>             a plug-in unloaded before: its start commands,
//                             then code 7 to the others
//   web, conn-end, mail,      the host's events, its site names and the
//   dialog, site-names        person's dialogs (event_feed.h)
//
// A plug-in is named by its file name, its short name or its title (any
// case; a title of one word only, since the words of a line are split at
// blanks). Empty lines and lines beginning with '#' are skipped. A line that
// cannot run is journaled and said on stderr with why
// ("harbelt: feed line N: cannot run "...": why", the line cut and both
// with their control bytes escaped, shown_text.h), and counted.
//
// The web lines: host_feed_sizes.h ("web-size"); the DNS lines and
// "driver-start": host_feed_dns.h.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include <windows.h>

#include "event_feed.h"
#include "host_services.h"
#include "plugin_host.h"

class host_feed {
 public:
  host_feed(host_services& host, std::vector<hosted_plugin>& plugins)
      : host(host), plugins(plugins), events(host, plugins) {}
  ~host_feed();
  host_feed(const host_feed&) = delete;
  host_feed& operator=(const host_feed&) = delete;

  // Reads the file's lines; false with the reason when it cannot be read.
  bool load(const std::string& path, std::string& error);
  // Posts the first line to the calling thread's loop.
  void start();
  // Every line has run.
  bool done() const { return next >= lines.size(); }
  // Every line has run and what they started has come to rest.
  bool finished() { return done() && events.settled(); }
  // Runs one line now (the tests' and the loop's way in).
  void run(const std::string& line);
  // How many lines could not run.
  size_t failures() const { return failed; }

 private:
  static LRESULT CALLBACK window_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
  void run_next();
  // Runs a line; empty when it ran, else why it could not.
  std::string run_line(const std::string& line);
  // The lines that act on one plug-in: menu, props, click, report-answer,
  // load, unload; false when the verb is none of them.
  bool run_plugin_line(const std::string& verb, std::istringstream& words, std::string& why);
  hosted_plugin* find(const std::string& name);
  // Why a name finds no plug-in, with the names the plug-ins answer to.
  std::string no_such_plugin(const std::string& name) const;
  std::string answer_report(hosted_plugin& hosted, const std::string& value);
  void refuse(const std::string& line, const std::string& why);

  host_services& host;
  std::vector<hosted_plugin>& plugins;
  std::vector<std::string> lines;
  std::vector<size_t> line_numbers;  // each line's number in the file
  size_t next = 0;
  size_t running_number = 0;  // 0: a line run from outside the file
  size_t failed = 0;
  event_feed events;
  HWND window = nullptr;
};
