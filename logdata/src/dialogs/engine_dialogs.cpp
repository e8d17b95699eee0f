// The engine's dialogs as the rest of the engine opens them.
#include "dialogs/engine_dialogs.h"

#include "base/module.h"
#include "connection/database.h"
#include "dialogs/cleanup_dialogs.h"
#include "dialogs/error_dialogs.h"
#include "module/engine_files.h"

namespace {

class progress_link : public repair_dialogs_link {
 public:
  explicit progress_link(database* owner) : owner_(owner) {}
  void run_repair_progress(int operation, int repair_flag) override {
    bind_engine_dialogs();
    repair_progress_dlg dialog;
    dialog.owner = owner_;
    dialog.operation = operation;
    dialog.repair_flag = repair_flag;
    dialog.run_modal(nullptr);
  }

 private:
  database* owner_;
};

}  // namespace

// The engine's templates and strings come from its own module; a program
// linking the engine directly has set its module up itself.
void bind_engine_dialogs() {
  module* m = get_module();
  if (m && !m->resource_instance && get_engine_instance()) m->init(get_engine_instance());
}

std::unique_ptr<repair_dialogs_link> make_repair_dialogs(database* owner) {
  return std::make_unique<progress_link>(owner);
}

int run_engine_repair_dialog(HWND parent) {
  bind_engine_dialogs();
  repair_dlg dialog;
  dialog.database_path = database::get_database_path();
  return static_cast<int>(dialog.run_modal(parent));
}

int run_engine_cleaner_options(HWND parent) {
  bind_engine_dialogs();
  return run_cleaner_options_dialog(parent);
}

std::unique_ptr<cleaner_run_dialog> open_engine_run_dialog(db_cleaner& cleaner, HWND parent) {
  bind_engine_dialogs();
  return open_cleaner_run_dialog(cleaner, parent);
}
