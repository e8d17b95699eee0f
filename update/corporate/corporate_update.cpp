// The unattended corporate update's run, from the description to the copy
// scripts, reported to the event log.
#include "update/corporate/corporate_update.h"

#include <string>

#include <windows.h>
#include <winsock.h>

#include "base/trace_log.h"
#include "update/core/error_list.h"
#include "update/corporate/event_report.h"
#include "update/files/config_backup.h"
#include "update/files/file_set.h"
#include "update/files/file_task_queue.h"
#include "update/parser/global_parser.h"
#include "update/script/inst_host.h"
#include "update/script/script_texts.h"
#include "update/settings/engine_settings.h"
#include "update/settings/run_state.h"

namespace {

constexpr const char* kLogName = "qupdate.log";

// The error texts, each followed by a line end.
std::string joined(const std::vector<std::string>& errors) {
  std::string text;
  for (const std::string& e : errors) text += e + "\r\n";
  return text;
}

// The critical entries of the error list, without their mark.
std::vector<std::string> critical_texts() {
  std::vector<std::string> texts;
  for (const error_entry& e : error_entries())
    if (e.critical) texts.push_back(e.text.rfind('!', 0) == 0 ? e.text.substr(1) : e.text);
  return texts;
}

// Fails the run, keeping the first line of why for the run's end.
int failed(const std::string& reason) {
  current_run().failure = reason.substr(0, reason.find_first_of("\r\n"));
  return 3;
}

}  // namespace

corporate_update::corporate_update() {
  WSADATA data{};
  sockets_started_ = WSAStartup(MAKEWORD(1, 0), &data) == 0;
  trace_log::settings();
  run_state& run = current_run();
  if (!run.trace_started) {
    trace_log::start_file(kLogName);
    run.trace_started = true;
  }
}

corporate_update::~corporate_update() {
  downloads_.stop();
  downloads_.clear();
  if (sockets_started_) WSACleanup();
}

int corporate_update::run_corporate() {
  event_report events;
  trace_log::write(kLogName, "Start corporate update");
  events.report(1, EVENTLOG_SUCCESS, nullptr);

  run_state& run = current_run();
  const std::string description = run.description_name.empty()
                                      ? (settings().stable ? "update2.qus" : "update3.qus")
                                      : run.description_name;
  downloads_.clear();
  downloads_.add(description.c_str(), 0);
  if (!downloads_.download_all()) {
    const std::string text = joined(downloads_.errors());
    events.report(2, EVENTLOG_ERROR_TYPE, text.c_str());
    trace_log::write(kLogName, "Dowload update2.qus fail. Error:%s",
                     text.empty() ? "(null)" : text.c_str());
    return failed(
        text.empty() ? "the update description " + description + " could not be downloaded" : text);
  }
  trace_log::write(kLogName, "[CU]Dowload update2.qus success");

  CUpdateParser& parser = global_parser();
  if (!parser.load_file(description.c_str())) {
    events.report(3, EVENTLOG_ERROR_TYPE, nullptr);
    trace_log::write(kLogName, "Load update2.qus fail");
    return failed("the update description " + description + " could not be read");
  }
  parser.find_app();
  parser.mark_updates();
  trace_log::write(kLogName, "[CU]Parse application success");

  CInstHost host;
  host.init_script_engine();
  if (update_script* script = parser.find_script("[Script]")) {
    host.execute(widen(script->text.c_str()), "[ScriptInit]");
    trace_log::write(kLogName, "[CU]Run application scripts success");
  }

  if (!build_download_list()) {
    events.report(4, EVENTLOG_ERROR_TYPE, joined(downloads_.errors()).c_str());
    return failed(joined(downloads_.errors()));
  }
  trace_log::write(kLogName, "[CU]Downloading %d components", downloads_.count());
  if (!downloads_.download_all()) {
    const std::string text = joined(downloads_.errors());
    events.report(4, EVENTLOG_ERROR_TYPE, text.c_str());
    trace_log::write(kLogName, "Dowload files list fail. Error:%s",
                     text.empty() ? "(null)" : text.c_str());
    return failed(text);
  }
  if (!check_component_archives(parser)) {
    const std::string text = joined(critical_texts());
    events.report(4, EVENTLOG_ERROR_TYPE, text.c_str());
    trace_log::write(kLogName, "Dowload files list fail. Error:%s", text.c_str());
    return failed(text);
  }
  trace_log::write(kLogName, "[CU]Download components success");
  return install(host, events);
}

bool corporate_update::build_download_list() {
  CUpdateParser& parser = global_parser();
  downloads_.clear();
  bool refused = false;
  for (const auto& app : parser.applications)
    trace_log::write(kLogName, "[CU] [%s] APP %d/%d/%d", app->exec.c_str(), app->found ? 1 : 0,
                     app->to_update ? 1 : 0, app->up_to_date ? 1 : 0);
  clean_download_folder(parser, [&](update_component& component) {
    char local[MAX_PATH] = {};
    if (!downloads_.add(component.file_name.c_str(), component.size, local, sizeof local)) {
      refused = true;
      return;
    }
    component.local_path = local;
    trace_log::write(kLogName, "[CU]Add task to download:%s", component.file_name.c_str());
  });
  trace_log::write(kLogName, "[CU]Building download list done");
  return !refused;
}

int corporate_update::install(CInstHost& host, event_report& events) {
  CUpdateParser& parser = global_parser();
  run_state& run = current_run();
  file_task_queue queue;
  queue.init();
  queue.set_window(nullptr);
  queue.set_working_folder(settings().download_dir.c_str());
  queue.set_parser(&parser);
  host.set_file_queue(&queue);
  // Every file the scripts replace from here on is saved first.
  backup_open();
  if (run.mode != 8) {
    if (update_application* engine = parser.find_application(0)) {
      host.update_application(*engine, "update.qis");
      if (run.reload_needed) {
        parser.save_state();
        backup_suspend();  // the resumed run's records follow on
        host.set_file_queue(nullptr);
        trace_log::write(kLogName, "[CU]Restarting update");
        return 2;
      }
    }
  }
  trace_log::write(kLogName, "[CU]UpdateApplication success");
  host.execute_scripts();
  backup_close();
  host.set_file_queue(nullptr);
  if (host.exit_requested()) return failed("an install script ended the update");
  // A script that failed, or an archive it could not take, fails the run.
  if (has_critical_error()) {
    const std::string text = joined(critical_texts());
    events.report(6, EVENTLOG_ERROR_TYPE, text.c_str());
    trace_log::write(kLogName, "Install scripts fail. Error:%s", text.c_str());
    return failed(text);
  }
  trace_log::write(kLogName, "[CU]Run copy scripts success");
  int updated = 0;
  for (const auto& component : parser.components)
    if (component->to_download) ++updated;
  const std::string count = std::to_string(updated);
  events.report(5, EVENTLOG_ERROR_TYPE, count.c_str());
  trace_log::write(kLogName, "Finish Corporate Update. Component to update:%d", updated);
  return 0;
}

int run_corporate() {
  corporate_update update;
  return update.run_corporate();
}
