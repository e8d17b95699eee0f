// The host's feed: one line of what a person does per turn of the message loop.
#include "host_feed.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "call_log.h"
#include "interfaces/report_record.h"
#include "host_feed_ac.h"
#include "host_feed_ads.h"
#include "host_feed_dns.h"
#include "host_feed_sizes.h"
#include "host_record.h"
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
  for (std::string line; std::getline(in, line);) {
    line = trimmed(line);
    if (!line.empty() && line[0] != '#') lines.push_back(line);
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
  const std::string line = lines[next++];
  if (!done()) PostMessageA(window, kRunNext, 0, 0);
  run(line);
  if (done()) events.finish();
}

// As the user's click on the last report: its cookie and source back to
// the plug-in with the answer's value.
void host_feed::answer_report(hosted_plugin& hosted, const std::string& value) {
  if (!host.reports.has_report || !hosted.plugin) {
    hb::host::record_call("report-answer: no report");
    return;
  }
  report_answer_record answer;
  answer.cookie = host.reports.cookie;
  answer.source = host.reports.source;
  answer.value = static_cast<uint32_t>(std::strtoul(value.c_str(), nullptr, 10));
  const int result = hosted.plugin->command(report_service_id, 0, &answer, 0);
  hb::host::record_call("report-answer " + hosted.short_name + " -> " + std::to_string(result));
}

hosted_plugin* host_feed::find(const std::string& name) {
  for (hosted_plugin& hosted : plugins)
    if (_stricmp(file_name(hosted.file).c_str(), name.c_str()) == 0 ||
        _stricmp(hosted.short_name.c_str(), name.c_str()) == 0 || _stricmp(hosted.title.c_str(), name.c_str()) == 0)
      return &hosted;
  return nullptr;
}

void host_feed::run(const std::string& line) {
  hb::host::record_call("feed " + line);
  std::istringstream words(line);
  std::string verb, first, second;
  words >> verb;
  if (events.run(verb, words, line)) return;
  if ((verb == "dns" || verb == "driver-start") && run_dns_line(host, plugins, verb, words)) return;
  words >> first >> second;
  if (verb == "deny-changes" && (first == "on" || first == "off")) {
    host.settings_allowed = first == "off";
    return;
  }
  if (run_plugin_feed_line(host, plugins, verb, first)) return;
  hosted_plugin* hosted = (verb == "menu" || verb == "props" || verb == "click") ? find(first) : nullptr;
  if (verb == "click" && hosted && host.main_window && !second.empty()) {
    const int id = std::atoi(second.c_str());
    const auto index = static_cast<WPARAM>(hosted - plugins.data());
    if (id > 0 && SendMessageA(host.main_window, main_window_click_in_view, index, id)) return;
  } else if (verb == "menu" && hosted && !second.empty()) {
    char* end = nullptr;
    const unsigned long id = std::strtoul(second.c_str(), &end, 10);
    if (*end == '\0' && id <= 0xFFFF) {
      uint32_t command = static_cast<uint32_t>(id);
      send_command(*hosted, plugin_command::menu_command, &command, 0, " (id " + second + ")");
      return;
    }
  } else if (verb == "report-answer" && (hosted = find(first)) && !second.empty()) {
    answer_report(*hosted, second);
    return;
  } else if (verb == "props" && hosted) {
    // As the main window's Properties: the handle, which fits the int the plug-in reads.
    HWND parent = host.main_window;
    send_command(*hosted, plugin_command::open_properties, &parent, 0);
    return;
  }
  if (verb == "web-size" && run_web_size_line(line, plugins)) return;
  if (verb == "ac" && run_active_content_line(host, plugins, line)) return;
  if (verb == "ads" && run_ads_line(host, plugins, line)) return;
  hb::host::record_call("feed: cannot run \"" + line + "\"");
}
