// The host's feed: one line of what a person does per turn of the message loop.
#include "host_feed.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "base/shown_text.h"
#include "call_log.h"
#include "host_feed_ac.h"
#include "host_feed_ads.h"
#include "host_feed_dns.h"
#include "host_feed_sizes.h"
#include "host_record.h"
#include "interfaces/report_record.h"
#include "main_window.h"
#include "plugin_announce.h"

namespace {

constexpr char kFeedClass[] = "HarbeltFeedWindow";
constexpr UINT kRunNext = WM_APP + 1;

std::string trimmed(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

std::string file_name(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Each verb's form, said when a line of it does not match.
constexpr std::pair<const char*, const char*> kForms[] = {
    {"menu", "menu PLUGIN ID"},
    {"props", "props PLUGIN"},
    {"click", "click PLUGIN ID"},
    {"report-answer", "report-answer PLUGIN VALUE"},
    {"load", "load PLUGIN"},
    {"unload", "unload PLUGIN"},
    {"deny-changes", "deny-changes on|off"},
    {"web", "web REQUEST CODE TEXT [FIRST [SECOND]]"},
    {"conn-end", "conn-end ID CODE"},
    {"mail", "mail CONN header NAME: VALUE | mail CONN start | mail CONN end [NAME]"},
    {"dialog", "dialog CONTROL [TEXT]"},
    {"site-names", "site-names"},
    {"web-size", "web-size REQUEST CODE WIDTH HEIGHT ADDRESS"},
    {"dns",
     "dns new NAME [ADDR,...] | dns new-ptr ADDR [NAME,...] | dns hit|removed NAME|ADDR | dns cannot ADDR | "
     "dns malformed SRC:PORT DST:PORT CODE [BYTE49]"},
    {"driver-start", "driver-start"},
    {"ac",
     "ac flag on|off | ac set-item SITE|* ITEM STATE | ac remove SITE | ac reset | ac commit | ac hosts | "
     "ac open-props | ac open-list | ac open-site SITE"},
    {"ads",
     "ads string|size|block on|off | ads keyword TEXT | ads size WIDTH HEIGHT | ads trust|trusted SERVER | "
     "ads reset | ads commit | ads open | ads open-sizes | ads open-trusted"},
};

// Why a line of the verb did not run when nothing more particular is known.
std::string not_of_its_form(const std::string& verb) {
  for (const auto& [name, form] : kForms)
    if (verb == name) return std::string("expected ") + form;
  return "no such line (harbelt --help lists the feed's lines)";
}

// A whole number of the line up to max; false for anything else.
bool whole_number(const std::string& word, unsigned long max, unsigned long& out) {
  if (word.empty() || word[0] == '-' || word[0] == '+') return false;
  char* end = nullptr;
  out = std::strtoul(word.c_str(), &end, 10);
  return *end == '\0' && out <= max;
}

}  // namespace

host_feed::~host_feed() {
  if (window) DestroyWindow(window);
}

bool host_feed::load(const std::string& path, std::string& error) {
  std::ifstream in(path);
  if (!in) {
    error = "--feed: cannot read " + path;
    return false;
  }
  lines.clear();
  line_numbers.clear();
  size_t number = 0;
  for (std::string line; std::getline(in, line);) {
    ++number;
    line = trimmed(line);
    if (line.empty() || line[0] == '#') continue;
    lines.push_back(line);
    line_numbers.push_back(number);
  }
  next = 0;
  events.prepare(lines);
  return true;
}

LRESULT CALLBACK host_feed::window_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == kRunNext) {
    if (auto* self = reinterpret_cast<host_feed*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA))) self->run_next();
    return 0;
  }
  return DefWindowProcA(hwnd, message, wparam, lparam);
}

void host_feed::start() {
  if (done()) return;
  WNDCLASSA window_class{};
  window_class.lpfnWndProc = window_proc;
  window_class.lpszClassName = kFeedClass;
  RegisterClassA(&window_class);
  window = CreateWindowExA(0, kFeedClass, "", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
  if (!window) return;
  SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  PostMessageA(window, kRunNext, 0, 0);
}

// One line, then the next is posted: it runs at the loop's next turn, in
// whichever loop (the host's or a dialog's) is running then.
void host_feed::run_next() {
  if (done()) return;
  const std::string line = lines[next];
  const size_t number = line_numbers[next++];
  if (!done()) PostMessageA(window, kRunNext, 0, 0);
  running_number = number;
  run(line);
  running_number = 0;
  if (done()) events.finish();
}

// As the user's click on the last report: its cookie and source back to
// the plug-in with the answer's value.
std::string host_feed::answer_report(hosted_plugin& hosted, const std::string& value) {
  unsigned long number = 0;
  if (!whole_number(value, 0xFFFFFFFFul, number)) return not_of_its_form("report-answer");
  if (!host.reports.has_report) return "no report waits for an answer";
  report_answer_record answer;
  answer.cookie = host.reports.cookie;
  answer.source = host.reports.source;
  answer.value = static_cast<uint32_t>(number);
  const int result = hosted.plugin->command(report_service_id, 0, &answer, 0);
  hb::host::record_call("report-answer " + hosted.short_name + " -> " + std::to_string(result));
  return {};
}

hosted_plugin* host_feed::find(const std::string& name) {
  for (hosted_plugin& hosted : plugins)
    if (_stricmp(file_name(hosted.file).c_str(), name.c_str()) == 0 ||
        _stricmp(hosted.short_name.c_str(), name.c_str()) == 0 || _stricmp(hosted.title.c_str(), name.c_str()) == 0)
      return &hosted;
  return nullptr;
}

std::string host_feed::no_such_plugin(const std::string& name) const {
  std::string known;
  for (const hosted_plugin& hosted : plugins) {
    known += known.empty() ? "" : "; ";
    known += file_name(hosted.file);
    if (!hosted.short_name.empty()) known += " or " + hosted.short_name;
  }
  return "no plug-in is named \"" + shown_text(name) + "\" (" +
         (known.empty() ? std::string("no plug-in is loaded") : "the plug-ins answer to: " + known) + ")";
}

bool host_feed::run_plugin_line(const std::string& verb, std::istringstream& words, std::string& why) {
  if (verb != "menu" && verb != "props" && verb != "click" && verb != "report-answer" && verb != "load" &&
      verb != "unload")
    return false;
  std::string name, second;
  words >> name >> second;
  const bool takes_second = verb == "menu" || verb == "click" || verb == "report-answer";
  if (name.empty() || (takes_second && second.empty())) {
    why = not_of_its_form(verb);
    return true;
  }
  hosted_plugin* hosted = find(name);
  if (!hosted) {
    why = no_such_plugin(name);
    return true;
  }
  if (verb == "load" || verb == "unload") {
    why = run_plugin_feed_line(host, plugins, verb, *hosted);
    return true;
  }
  if (!hosted->plugin) {
    why = file_name(hosted->file) + " is not loaded";
    return true;
  }
  unsigned long id = 0;
  if (verb == "report-answer") {
    why = answer_report(*hosted, second);
  } else if (verb == "props") {
    // As the main window's Properties: the handle, which fits the int the plug-in reads.
    HWND parent = host.main_window;
    send_command(*hosted, plugin_command::open_properties, &parent, 0);
  } else if (!whole_number(second, 0xFFFF, id) || (verb == "click" && id == 0)) {
    why = not_of_its_form(verb);
  } else if (verb == "menu") {
    uint32_t command = static_cast<uint32_t>(id);
    send_command(*hosted, plugin_command::menu_command, &command, 0, " (id " + second + ")");
  } else if (!host.main_window) {
    why = "the host shows no main window";
  } else {
    const auto index = static_cast<WPARAM>(hosted - plugins.data());
    if (!SendMessageA(host.main_window, main_window_click_in_view, index, static_cast<LPARAM>(id)))
      why = "the view of " + file_name(hosted->file) + " shows no enabled control " + second;
  }
  return true;
}

void host_feed::run(const std::string& line) {
  hb::host::record_call("feed " + line);
  const std::string why = run_line(line);
  if (!why.empty()) refuse(line, why);
}

std::string host_feed::run_line(const std::string& line) {
  std::istringstream words(line);
  std::string verb, why;
  words >> verb;
  bool ran = false;
  if (events.run(verb, words, ran)) return ran ? std::string() : not_of_its_form(verb);
  if (verb == "dns" || verb == "driver-start")
    return run_dns_line(host, plugins, verb, words) ? std::string() : not_of_its_form(verb);
  if (run_plugin_line(verb, words, why)) return why;
  if (verb == "deny-changes") {
    std::string value;
    words >> value;
    if (value != "on" && value != "off") return not_of_its_form(verb);
    host.settings_allowed = value == "off";
    return {};
  }
  if (verb == "web-size") return run_web_size_line(line, plugins) ? std::string() : not_of_its_form(verb);
  bool service_ran = false;
  if (verb == "ac") service_ran = run_active_content_line(host, plugins, line, why);
  else if (verb == "ads") service_ran = run_ads_line(host, plugins, line, why);
  if (service_ran) return {};
  return why.empty() ? not_of_its_form(verb) : why;
}

void host_feed::refuse(const std::string& line, const std::string& why) {
  ++failed;
  // The line is echoed cut, the reason whole; both with their control
  // bytes escaped, so that neither a NUL nor a terminal's escape reaches
  // the reader raw.
  const std::string refusal = "cannot run \"" + shown_text(line) + "\": " + shown_text(why, std::string::npos);
  hb::host::record_call("feed: " + refusal);
  const std::string where = running_number ? " line " + std::to_string(running_number) : std::string();
  std::fprintf(stderr, "harbelt: feed%s: %s\n", where.c_str(), refusal.c_str());
  std::fflush(stderr);
}
