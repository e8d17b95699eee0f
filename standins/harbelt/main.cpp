// harbelt: the firewall host's stand-in. Loads its engine library
// "engine.dll", then "hb_data.dll" and the plug-ins of --plugin, owns the
// "Harbelt Notify Window" and the main window on its main thread and writes
// synthetic connection records through the engine at a given rate, so that
// the engine creates its database, takes records, cleans it and serves the
// logs to other processes.
//
//   harbelt [--count N] [--rate R] [--forever] [--hold] [--change-every N]
//           [--cycle-logs] [--time "YYYY-MM-DD HH:MM:SS"] [--wait-signal]
//           [--plugin FILE.hfp]... [--no-settings] [--user-token] [--feed FILE]
//           [--verbose]
//           [--default-config FILE] [--corporate VERSION,ADDRESS,PORT]
//           [--excluded ADDRESS[,ADDRESS...]]
//   harbelt --watch [--count N]
//   harbelt /service
//   harbelt --help
//
// Defaults: 300 records at 20 a second, then exit; --forever runs until
// Ctrl-C. --watch, while a harbelt runs, is a log viewer in a process of its
// own: it prints each change notice the engine sends it (N of them, or until
// Ctrl-C or the host's end). One harbelt runs on a machine root.
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <windows.h>
#include <hb_testing.h>

#include "base/shown_text.h"
#include "connection_log.h"
#include "engine_binding.h"
#include "event_list.h"
#include "host_feed.h"
#include "host_record.h"
#include "host_services.h"
#include "main_window.h"
#include "plugin_announce.h"
#include "plugin_host.h"
#include "log_watch.h"
#include "machine_conf.h"
#include "service_mode.h"
#include "interfaces/engine_commands.h"
#include "interfaces/engine_runtime.h"
#include "interfaces/harbelt_data.h"
#include "interfaces/harbelt_ids.h"
#include "interfaces/harbelt_plugin.h"

namespace {

const char kHelp[] =
    "usage: harbelt [--count N] [--rate R] [--forever]\n"
    "       harbelt --watch [--count N]\n"
    "\n"
    "The firewall host's stand-in: loads the logging engine (hb_data.dll, from\n"
    "its own folder) as a plug-in, owns the \"Harbelt Notify Window\", shows its\n"
    "main window \"Quellor Harbelt Firewall\" with the plug-ins it runs (on a\n"
    "display with HB_PRESENT=x11) and writes synthetic connection records\n"
    "through the engine into its database.\n"
    "\n"
    "  --count N   write N records, then exit (default 300); with --watch,\n"
    "              end after N change notices\n"
    "  --rate R    records a second (default 20)\n"
    "  --forever   write until Ctrl-C or SIGTERM\n"
    "  --hold      once the count is written, stay up idle until Ctrl-C\n"
    "  --change-every N  change an earlier record every N records\n"
    "  --cycle-logs  close and reopen the logs every 50 records, as the\n"
    "              engine's cleaner does\n"
    "  --time \"YYYY-MM-DD HH:MM:SS\"  stamp the records from this local time\n"
    "              on, one second apart, instead of with the clock's time\n"
    "  --wait-signal  write nothing until SIGUSR1 comes, then the records as\n"
    "              asked (the host is up meanwhile)\n"
    "  --watch     while a harbelt runs on the same machine root, print each\n"
    "              change notice the engine sends to a log viewer\n"
    "  --plugin FILE  load the plug-in FILE.hfp too (a relative path is taken\n"
    "              from the working folder) and show it in the main window\n"
    "              (repeatable); one that cannot be loaded ends the host (1)\n"
    "  --no-settings  answer plug-ins that the user may not change settings\n"
    "  --user-token   answer query 33 with a token of the logged-on user\n"
    "  --feed FILE  run FILE's lines, one per turn of the message loop, as a\n"
    "              person would: \"menu PLUGIN ID\", \"props PLUGIN\",\n"
    "              \"click PLUGIN ID\" (the control ID of the plug-in's view in\n"
    "              the main window, \"Show Detailed Log\" is 1003),\n"
    "              \"report-answer PLUGIN VALUE\", \"unload PLUGIN\", \"load PLUGIN\",\n"
    "              \"deny-changes on|off\", \"web REQUEST CODE TEXT [FIRST [SECOND]]\",\n"
    "              \"conn-end ID CODE\", \"mail CONN header NAME: VALUE|start|end\n"
    "              [NAME]\" (events to every plug-in), \"site-names\" (the sites\n"
    "              seen, journaled), \"dialog CONTROL [TEXT]\" (a click or a text\n"
    "              in the next modal dialog), \"web-size REQUEST CODE WIDTH HEIGHT\n"
    "              ADDRESS\", \"dns ...\", \"driver-start\", \"ac ...\", \"ads ...\".\n"
    "              PLUGIN is a loaded plug-in's file name (contentguard.hfp)\n"
    "              or its short name (WEB), in any case; the host prints both\n"
    "              as it loads the plug-in. A line that cannot run is named on\n"
    "              stderr with why, and the host then ends with 1. The host\n"
    "              ends only once every line has run and no question waits\n"
    "  --default-config FILE  the host's default configuration, a file of the\n"
    "              form of harbelt_config0.dat (default: harbelt_default.dat\n"
    "              beside the host, when there); a root without a saved\n"
    "              configuration starts from it\n"
    "  --corporate VERSION,ADDRESS,PORT  the corporate update server in\n"
    "              machine.conf beside engine.dll (written when missing or\n"
    "              given; default 0,127.0.0.1,802)\n"
    "  --excluded ADDRESS[,ADDRESS...]  the IPv4 addresses the engine's\n"
    "              address test answers as excluded\n"
    "  /service    run as the firewall service: headless until stopped,\n"
    "              tracing each change of hb_gina_event in harbelt.log\n"
    "  --verbose   print the journal's lines too: each command sent to a\n"
    "              plug-in and each call it made (always in harbelt.log in the\n"
    "              machine root)\n"
    "  -h, --help  this text\n"
    "\n"
    "The machine root is HARBELT_ROOT (else ~/.local/share/harbelt-root); one\n"
    "harbelt runs on a root. Exit codes: 0 done, 1 failure (also a feed line that\n"
    "could not run), 2 a wrong argument, 128 + N ended by signal N before its\n"
    "work was done.\n";

// The named mutex that makes one harbelt the host of a machine root.
const char kInstanceMutex[] = "Harbelt Host Stand-in";
// The default configuration an installation ships beside the host.
const char kInstalledDefaults[] = "harbelt_default.dat";
// The data source the engine registers for its database.
const char kDataSource[] = "Harbelt Database";

struct options {
  uint32_t count = 300;
  uint32_t rate = 20;
  bool forever = false;
  bool watch = false;
  bool count_given = false;
  bool help = false;
  bool no_settings = false;
  bool user_token = false;
  bool verbose = false;
  uint32_t change_every = 0;
  bool hold = false;
  bool cycle_logs = false;
  bool wait_signal = false;
  double first_time = 0;  // the first record's date; 0: the clock's time
  std::vector<std::string> plugins;
  std::string feed;
  std::string default_config;
  bool corporate_given = false;
  corporate_settings corporate;
  std::vector<uint32_t> excluded;  // first byte highest
};

// "a.b.c.d,..." as addresses with the first byte highest; false when one
// is no address.
bool parse_excluded(const char* text, std::vector<uint32_t>& out) {
  std::istringstream in(text);
  for (std::string item; std::getline(in, item, ',');) {
    uint32_t address = 0;
    if (!dns_parse_address(item, address)) return false;
    out.push_back(__builtin_bswap32(address));
  }
  return !out.empty();
}

// A local time "YYYY-MM-DD HH:MM:SS" as the database's date number, else
// the reason it is not one.
bool parse_time(const char* text, double& out, std::string& error) {
  SYSTEMTIME t{};
  unsigned year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  char rest = 0;
  if (std::sscanf(text, "%4u-%2u-%2u %2u:%2u:%2u%c", &year, &month, &day, &hour, &minute, &second, &rest) != 6 ||
      year < 1900 || month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 59) {
    error = std::string("--time: '") + text + "' is not a time \"YYYY-MM-DD HH:MM:SS\"";
    return false;
  }
  t.wYear = static_cast<WORD>(year), t.wMonth = static_cast<WORD>(month), t.wDay = static_cast<WORD>(day);
  t.wHour = static_cast<WORD>(hour), t.wMinute = static_cast<WORD>(minute), t.wSecond = static_cast<WORD>(second);
  if (!SystemTimeToVariantTime(&t, &out)) {
    error = std::string("--time: '") + text + "' is no date of the calendar";
    return false;
  }
  return true;
}

// A whole decimal number from 1 to 100000000, else the reason it is not.
bool parse_number(const char* option, const char* text, uint32_t& out, std::string& error) {
  char* end = nullptr;
  errno = 0;
  const long long value = std::strtoll(text, &end, 10);
  if (!*text || *end || errno == ERANGE || !(std::isdigit(static_cast<unsigned char>(*text)) || *text == '-')) {
    error = std::string(option) + ": '" + text + "' is not a number";
    return false;
  }
  if (value < 1 || value > 100000000) {
    error = std::string(option) + ": " + text + " is out of range (1 to 100000000)";
    return false;
  }
  out = static_cast<uint32_t>(value);
  return true;
}

// Reads the arguments; false with the reason for a wrong one.
bool parse(int argc, char** argv, options& out, std::string& error) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--change-every") {
      if (i + 1 >= argc) {
        error = arg + " needs a number";
        return false;
      }
      if (!parse_number(arg.c_str(), argv[++i], out.change_every, error)) return false;
    } else if (arg == "--hold") {
      out.hold = true;
    } else if (arg == "--cycle-logs") {
      out.cycle_logs = true;
    } else if (arg == "--wait-signal") {
      out.wait_signal = true;
    } else if (arg == "--time") {
      if (i + 1 >= argc) {
        error = "--time needs a time \"YYYY-MM-DD HH:MM:SS\"";
        return false;
      }
      if (!parse_time(argv[++i], out.first_time, error)) return false;
    } else if (arg == "--count" || arg == "--rate") {
      if (i + 1 >= argc) {
        error = arg + " needs a number";
        return false;
      }
      if (!parse_number(arg.c_str(), argv[++i], arg == "--count" ? out.count : out.rate, error)) return false;
      if (arg == "--count") out.count_given = true;
    } else if (arg == "--forever") {
      out.forever = true;
    } else if (arg == "--watch") {
      out.watch = true;
    } else if (arg == "--plugin") {
      if (i + 1 >= argc) {
        error = "--plugin needs a file";
        return false;
      }
      out.plugins.emplace_back(argv[++i]);
    } else if (arg == "--feed" || arg == "--default-config") {
      if (i + 1 >= argc) {
        error = arg + " needs a file";
        return false;
      }
      (arg == "--feed" ? out.feed : out.default_config) = argv[++i];
    } else if (arg == "--corporate") {
      if (i + 1 >= argc) {
        error = "--corporate needs VERSION,ADDRESS,PORT";
        return false;
      }
      if (!parse_corporate(argv[++i], out.corporate, error)) return false;
      out.corporate_given = true;
    } else if (arg == "--excluded") {
      if (i + 1 >= argc || !parse_excluded(argv[++i], out.excluded)) {
        error = "--excluded needs IPv4 addresses separated by commas";
        return false;
      }
    } else if (arg == "--no-settings") {
      out.no_settings = true;
    } else if (arg == "--user-token") {
      out.user_token = true;
    } else if (arg == "--verbose") {
      out.verbose = true;
    } else if (arg == "--help" || arg == "-h") {
      out.help = true;
    } else {
      error = "unknown argument '" + arg + "'";
      return false;
    }
  }
  return true;
}

const char* signal_name(int sig) { return sig == SIGINT ? "SIGINT" : sig == SIGTERM ? "SIGTERM" : "a signal"; }

// The end of a program that a signal interrupted: it says so, and ends
// with 128 + the signal.
int interrupted_exit(const char* during) {
  const int sig = HbQuitSignal();
  std::fflush(stdout);
  std::fprintf(stderr, "harbelt: interrupted by %s %s\n", signal_name(sig), during);
  return 128 + sig;
}

std::string executable_folder() {
  char path[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, path, sizeof path);
  std::string folder = path;
  size_t slash = folder.find_last_of("\\/");
  return slash == std::string::npos ? std::string() : folder.substr(0, slash + 1);
}

void say(const char* format, ...) __attribute__((format(printf, 1, 2)));
void say(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::printf("[harbelt] ");
  std::vprintf(format, args);
  std::printf("\n");
  std::fflush(stdout);
  va_end(args);
}

// Set by SIGUSR1: --wait-signal starts writing.
volatile std::sig_atomic_t g_go = 0;
void on_go_signal(int) { g_go = 1; }

// Every this many records --cycle-logs closes and reopens the logs.
constexpr uint32_t kCycleEvery = 50;

// Writes one record after the other, changing earlier ones and cycling the
// logs as the options ask.
class record_pump {
 public:
  record_pump(HWND window, connection_log_writer& writer, const options& opts)
      : window(window), writer(writer), opts(opts) {}

  void write_next() {
    if (!writer.write(written++)) say("record %u could not be written", written - 1);
    if (opts.change_every && written % opts.change_every == 0 && writer.change_earlier(opts.change_every - 1))
      ++changed;
    if (opts.cycle_logs && written % kCycleEvery == 0) cycle_logs();
  }
  // The engine closes and reopens its logs as its cleaner does: the host
  // and every view hear of both.
  void cycle_logs() {
    const UINT close = published_message(published_names::close_logs);
    const UINT open = published_message(published_names::open_logs);
    if (!close || !open) return;
    SendMessageA(window, close, 0, 0);
    SendMessageA(window, open, 0, 0);
    ++cycles;
  }

  uint32_t written = 0;
  uint32_t changed = 0;
  uint32_t cycles = 0;

 private:
  HWND window;
  connection_log_writer& writer;
  const options& opts;
};

// The records due after the time since start at the rate asked for; the
// first is due at once.
uint64_t records_due(std::chrono::steady_clock::time_point start, uint32_t rate) {
  const auto us = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
  const uint64_t elapsed = static_cast<uint64_t>(us.count());
  return 1 + elapsed / 1000000 * rate + elapsed % 1000000 * rate / 1000000;
}

// Writes the records at the rate asked for while the message loop serves
// the engine; returns how many were written. Records that are due are
// written at once, a batch at a time with the messages served between;
// ahead of the rate, the loop waits for messages or the notify window's
// 50 ms timer.
uint32_t write_records(HWND window, connection_log_writer& writer, const options& opts) {
  constexpr uint32_t kBatch = 256;  // records written between two looks at the messages
  record_pump pump(window, writer, opts);
  uint32_t held = 0;  // records that came while the engine had the logs closed
  const uint32_t total = opts.forever ? 0 : opts.count;
  if (total)
    say("writing %u connection records at %u a second", total, opts.rate);
  else
    say("writing connection records at %u a second until Ctrl-C", opts.rate);
  const UINT_PTR timer = SetTimer(window, 1, 50, nullptr);
  MSG msg;
  if (opts.wait_signal) {
    say("waiting for SIGUSR1 before writing");
    // The timer wakes the loop to look at the signal's flag.
    while (!g_go && !HbQuitSignal() && GetMessageA(&msg, nullptr, 0, 0) > 0) {
      if (msg.message == WM_TIMER && msg.hwnd == window) continue;
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
  }
  const auto start = std::chrono::steady_clock::now();
  uint32_t last_report = 0;
  DWORD last_report_tick = GetTickCount();
  bool quit = false;
  while (!quit && !HbQuitSignal() && (total == 0 || pump.written < total)) {
    const uint64_t due = records_due(start, opts.rate);
    const uint32_t due_now = static_cast<uint32_t>(total ? std::min<uint64_t>(due, total) : due);
    const bool behind = pump.written + held < due_now;
    // Behind the rate only what waits is served; ahead, the loop sleeps
    // until a message or the timer comes.
    if (behind ? PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE) : GetMessageA(&msg, nullptr, 0, 0) > 0) {
      if (msg.message == WM_QUIT) {
        quit = true;
        continue;
      }
      if (msg.message != WM_TIMER || msg.hwnd != window) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
        continue;
      }
    } else if (!behind) {
      break;  // WM_QUIT, or GetMessageA failed
    }
    for (uint32_t n = 0; n < kBatch && pump.written + held < due_now; ++n) {
      if (writer.is_open())
        pump.write_next();
      else
        ++held;
    }
    while (writer.is_open() && held > 0) {
      --held;
      pump.write_next();
    }
    // About once a second, what has been written so far.
    if (pump.written != last_report && GetTickCount() - last_report_tick >= 1000) {
      last_report = pump.written;
      last_report_tick = GetTickCount();
      say("%u records written", pump.written);
    }
  }
  if (pump.changed) say("%u earlier records changed", pump.changed);
  if (pump.cycles) say("logs closed and reopened %u times", pump.cycles);
  if (opts.hold && !HbQuitSignal()) {
    // Whoever reads this line may count the records in the file at once.
    if (writer.is_open() && !writer.settle()) say("the last records may reach the log a moment later");
    say("holding after %u records until Ctrl-C", pump.written);
    while (!HbQuitSignal() && GetMessageA(&msg, nullptr, 0, 0) > 0) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
  }
  KillTimer(window, timer);
  return pump.written;
}

// The database file and data source the engine registered, as unixODBC
// keeps them in the machine root.
void say_database() {
  const char* odbc_ini = std::getenv("ODBCINI");
  char path[MAX_PATH] = {};
  if (odbc_ini) GetPrivateProfileStringA(kDataSource, "DBQ", "", path, sizeof path, odbc_ini);
  if (*path)
    say("database %s (data source \"%s\")", path, kDataSource);
  else
    say("database open (data source \"%s\")", kDataSource);
}

// One harbelt owns a root's notify window: a second one would write the
// same database beside it. The first keeps the mutex while it runs.
bool first_on_this_root() {
  HANDLE mutex = CreateMutexA(nullptr, FALSE, kInstanceMutex);
  if (mutex && GetLastError() != ERROR_ALREADY_EXISTS) return true;
  DWORD owner = 0;
  if (HWND notify = FindWindowA(nullptr, "Harbelt Notify Window")) GetWindowThreadProcessId(notify, &owner);
  const std::string who = owner ? " (process " + std::to_string(owner) + ")" : std::string();
  std::fprintf(stderr, "harbelt: another harbelt%s runs on the machine root %s and owns its notify window\n",
               who.c_str(), HbRootPath());
  return false;
}

std::string error_text(DWORD code) {
  char text[512] = {};
  if (FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, text, sizeof text,
                     nullptr) == 0)
    return "error " + std::to_string(code);
  std::string line = text;
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
  return line;
}

// The host's engine library, loaded before any plug-in so that modules find
// it in the process; it serves the host's services through its runtime.
class engine_library {
 public:
  engine_library(host_services* services, const std::vector<uint32_t>& excluded) {
    module = LoadLibraryA(engine_module_name);
    if (module) bind = reinterpret_cast<engine_bind_host_fn>(
                    reinterpret_cast<void (*)()>(GetProcAddress(module, engine_bind_host_export)));
    if (bind) bind(services);
    bind_event_list(module, services);
    auto set_excluded = module ? reinterpret_cast<engine_set_excluded_addresses_fn>(reinterpret_cast<void (*)()>(
                                     GetProcAddress(module, engine_set_excluded_addresses_export)))
                               : nullptr;
    if (set_excluded) set_excluded(excluded.data(), excluded.size());
    auto set_verbose = module ? reinterpret_cast<engine_set_verbose_fn>(reinterpret_cast<void (*)()>(
                                    GetProcAddress(module, engine_set_verbose_export)))
                              : nullptr;
    if (set_verbose) set_verbose(hb::host::verbose() ? 1 : 0);
  }
  ~engine_library() {
    bind_event_list(module, nullptr);
    if (bind) bind(nullptr);
    // Stays loaded: plug-ins may still hold its runtime while they unload.
  }
  bool loaded() const { return bind != nullptr; }

 private:
  HMODULE module = nullptr;
  engine_bind_host_fn bind = nullptr;
};

// Loads the logging engine and attaches it as a plug-in; null, having
// said why, when it cannot be had.
harbelt_plugin* load_logging_engine(host_services& host, HMODULE& engine) {
  engine = LoadLibraryA("hb_data.dll");
  auto get_plugin = engine ? reinterpret_cast<get_harbelt_plugin_fn>(reinterpret_cast<void*>(
                                 GetProcAddress(engine, "HarbeltGetPlugin")))
                           : nullptr;
  harbelt_plugin* plugin = get_plugin ? get_plugin() : nullptr;
  if (!plugin) {
    const std::string why = error_text(GetLastError());
    say("cannot load the logging engine hb_data.dll from %s: %s", executable_folder().c_str(), why.c_str());
    return nullptr;
  }
  say("loaded hb_data.dll");
  plugin->command(plugin_command_set, plugin_command::attach, static_cast<harbelt_core*>(&host), 0);
  GUID plugin_id{};
  if (plugin->command(plugin_command_set, plugin_command::get_plugin_id, &plugin_id, 0) != 1)
    plugin_id = engine_plugin_id;
  host.add_plugin(plugin_id, plugin);
  char short_name[32] = {}, title[64] = {};
  plugin_info_record info(short_name, sizeof short_name, title, sizeof title);
  if (plugin->command(plugin_command_set, plugin_command::get_plugin_info, &info, 0) == 1)
    say("plug-in: %s (%s)", title, short_name);
  return plugin;
}

// The host registers with the engine before its database opens, as the
// engine expects of its host: a registered open runs a repair marked for
// this start, and keeps its error dialogs until the host gives its dialog
// parent. The connection log's preset goes first, for the merge.
void register_as_client(harbelt_data2& data) {
  write_connection_preset(executable_folder());
  client_record client;
  client.client_words[0] = 1;
  client.purge_table_version = 1;
  data.register_client(&client);
}

// Opens the engine's database. A failed open was only recorded: the dialog
// parent, given now, has the engine tell it and offer to replace a damaged
// file; once it says the logs may be opened again, the host opens them.
bool open_database(harbelt_plugin& plugin, harbelt_data2& data, host_services& host) {
  if (data.connect(connect_mode::open) == 0) return true;
  if (HbQuitSignal()) return false;
  bool may_open = false;
  host.on_logs_opened = [&may_open] { may_open = true; };
  HWND no_window_yet = nullptr;
  plugin.command(plugin_command_set, engine_plugin_command::dialog_parent, &no_window_yet, 0);
  host.on_logs_opened = nullptr;
  return may_open && !HbQuitSignal() && data.connect(connect_mode::open) == 0;
}

// The plug-ins of --plugin, started; false at the first that cannot be
// had, named with the reason on stderr.
bool load_plugins(const options& opts, host_services& host, std::vector<hosted_plugin>& plugins) {
  plugins.reserve(opts.plugins.size());
  for (const std::string& file : opts.plugins) {
    hosted_plugin hosted;
    std::string why;
    if (!load_plugin(file, host, hosted, why)) {
      std::fprintf(stderr, "harbelt: --plugin %s\n", shown_text(why, std::string::npos).c_str());
      return false;
    }
    plugins.push_back(std::move(hosted));
    announce_plugin(plugins, plugins.back(), plugin_command::plugin_loaded);
  }
  return true;
}

// The host keeps its configuration file beside its engine library; it is
// written when missing or when the command line sets its corporate server.
void keep_machine_conf(const options& opts) {
  std::string folder = executable_folder();
  char path[MAX_PATH] = {};
  HMODULE engine = GetModuleHandleA(engine_module_name);
  if (engine && GetModuleFileNameA(engine, path, sizeof path)) {
    folder = path;
    folder.erase(folder.find_last_of("\\/") + 1);
  }
  const std::string file = folder + "machine.conf";
  if (!opts.corporate_given && GetFileAttributesA(file.c_str()) != INVALID_FILE_ATTRIBUTES) return;
  if (!write_machine_conf(file, opts.corporate)) say("cannot write %s", file.c_str());
}

// Takes the plug-ins, the engine and the notify window down in the host's order.
void take_down(host_services& host, HWND window, std::vector<hosted_plugin>& plugins, harbelt_plugin* plugin,
               HMODULE engine) {
  host.main_window = window;
  // No question runs on in a plug-in about to go.
  host.assistants.stop();
  for (auto at = plugins.rbegin(); at != plugins.rend(); ++at) {
    announce_plugin(plugins, *at, plugin_command::plugin_unloading);
    unload_plugin(*at, host);
  }
  plugin->command(plugin_command_set, plugin_command::detach, nullptr, 0);
  DestroyWindow(window);
  plugin->release();
  FreeLibrary(engine);
  if (!host.config.save()) say("cannot save the configuration in %s", HbRootPath());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "/service") == 0) return run_service();
  options opts;
  std::string error;
  if (!parse(argc, argv, opts, error)) {
    // The arguments are echoed in it as every program here echoes outside text.
    std::fprintf(stderr, "harbelt: %s (harbelt --help lists the options)\n",
                 shown_text(error, std::string::npos).c_str());
    return 2;
  }
  if (opts.help) {
    std::fputs(kHelp, stdout);
    return 0;
  }
  HbQuitOnSignals();
  if (opts.wait_signal) {
    struct sigaction go {};
    go.sa_handler = on_go_signal;
    sigemptyset(&go.sa_mask);
    sigaction(SIGUSR1, &go, nullptr);
  }
  if (opts.watch) return run_log_watch(opts.count_given ? opts.count : 0);
  if (!first_on_this_root()) return 1;

  hb::host::set_verbose(opts.verbose);
  host_services host;
  host.settings_allowed = !opts.no_settings;
  host.user_token = opts.user_token;
  if (!opts.default_config.empty() && !host.config.load_default(opts.default_config)) {
    std::fprintf(stderr, "harbelt: --default-config: cannot read a configuration from %s\n",
                 shown_text(opts.default_config).c_str());
    return 2;
  }
  // Without --default-config the installation's own, when it ships one.
  if (opts.default_config.empty()) {
    const std::string installed = executable_folder() + kInstalledDefaults;
    if (GetFileAttributesA(installed.c_str()) != INVALID_FILE_ATTRIBUTES && !host.config.load_default(installed))
      say("the default configuration %s is damaged; the host offers none", installed.c_str());
  }
  std::vector<hosted_plugin> plugins;
  host_feed feed(host, plugins);
  if (!opts.feed.empty() && !feed.load(opts.feed, error)) {
    std::fprintf(stderr, "harbelt: %s\n", shown_text(error, std::string::npos).c_str());
    return 2;
  }
  engine_library engine_dll(&host, opts.excluded);
  if (engine_dll.loaded())
    say("loaded engine.dll");
  else
    say("cannot load engine.dll from %s: the modules run without the host runtime", executable_folder().c_str());
  keep_machine_conf(opts);

  HMODULE engine = nullptr;
  harbelt_plugin* plugin = load_logging_engine(host, engine);
  if (!plugin) return 1;

  auto* data = static_cast<harbelt_data2*>(plugin->query_interface(IID_harbelt_data2));
  if (data) register_as_client(*data);
  const bool opened = data && open_database(*plugin, *data, host);
  if (!opened || HbQuitSignal()) {
    if (opened) data->connect(connect_mode::close);
    plugin->command(plugin_command_set, plugin_command::detach, nullptr, 0);
    plugin->release();
    if (HbQuitSignal()) return interrupted_exit("while the engine opened its database");
    say("the engine could not open its database; see hb_data.log (EnableQWINLog in the README)");
    return 1;
  }
  say_database();
  if (!opts.verbose) say("the plug-ins' calls go to %s/harbelt.log (--verbose prints them here)", HbRootPath());

  if (!ensure_connection_tables(data)) {
    say("cannot create the table %s", connection_table);
    data->connect(connect_mode::close);
    plugin->command(plugin_command_set, plugin_command::detach, nullptr, 0);
    plugin->release();
    return 1;
  }

  HWND window = host.create_notify_window();
  host.main_window = window;
  plugin->command(plugin_command_set, engine_plugin_command::dialog_parent, &window, 0);
  if (plugin->command(plugin_command_set, engine_plugin_command::notify_window, &window, 0) != 1) {
    // An engine without the host side starts its cleaner on request.
    data->start_cleaner(nullptr, 0);
  }
  say("notify window up; the cleaner watches the database");

  if (!load_plugins(opts, host, plugins)) {
    take_down(host, window, plugins, plugin, engine);
    return 1;
  }
  auto frame = std::make_unique<main_window>(host, plugins);
  if (HWND shown = frame->create()) {
    // As the host shows its main window when it starts.
    ShowWindow(shown, SW_SHOWNORMAL);
    UpdateWindow(shown);
    say("main window \"%s\" up with %zu plug-ins", main_window_title, plugins.size());
  }
  feed.start();

  connection_log_writer writer(data);
  writer.first_time = opts.first_time;
  bool disconnected = false;
  // As the firewall does: while the logs are closed the engine lets go of
  // its database, so that the cleaner's compaction can replace the file.
  host.on_logs_closed = [&] {
    writer.close();
    disconnected = data->connect(connect_mode::close) == 0;
    say("log writer closed for the cleaner");
  };
  host.on_logs_opened = [&] {
    if (disconnected) {
      if (data->connect(connect_mode::open) != 0) {
        say("the engine could not reopen its database; see hb_data.log");
        return;
      }
      disconnected = false;
    }
    if (writer.open()) say("log writer reopened");
  };
  if (!writer.open()) say("cannot open the connection log");

  uint32_t written = write_records(window, writer, opts);
  // The feed's last lines run before the host ends.
  for (MSG msg; !feed.finished() && !HbQuitSignal() && GetMessageA(&msg, nullptr, 0, 0) > 0;) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  const int quit_by = HbQuitSignal();
  say("%s after %u records", quit_by ? "stopped" : "done", written);
  size_t shown = host.alerts.alerts.size(), withdrawn = 0;
  for (auto& a : host.alerts.alerts) withdrawn += a.withdrawn ? 1 : 0;
  if (shown) say("alerts shown %zu, withdrawn %zu", shown, withdrawn);

  writer.close();
  frame.reset();
  take_down(host, window, plugins, plugin, engine);
  // Until Ctrl-C is how --forever and --hold end; any other run a signal
  // cut short.
  const bool ended_as_asked = opts.forever || (opts.hold && written == opts.count);
  if (quit_by && !ended_as_asked)
    return interrupted_exit(
        ("after " + std::to_string(written) + " of " + std::to_string(opts.count) + " records").c_str());
  if (const size_t failed = feed.failures()) {
    std::fprintf(stderr, "harbelt: %zu feed line%s could not run\n", failed, failed == 1 ? "" : "s");
    return 1;
  }
  return 0;
}
