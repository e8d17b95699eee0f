#include "dialogs/engine_dialogs.h"

#include "base/module.h"
#include "dialogs/cleanup_dialogs.h"
#include "connection/database.h"
#include "module/engine_files.h"
#include "dialogs/error_dialogs.h"

namespace {

// The engine's templates and strings come from its own module; a program
// linking the engine directly has set its module up itself.
void bind_dialog_module() {
  module* m = get_module();
  if (m && !m->resource_instance && get_engine_instance()) m->init(get_engine_instance());
}

class progress_link : public repair_dialogs_link {
 public:
  explicit progress_link(database* owner) : owner_(owner) {}
  void run_repair_progress(int operation, int repair_flag) override {
    bind_dialog_module();
    repair_progress_dlg dialog;
    dialog.owner = owner_;
    dialog.operation = operation;
    dialog.repair_flag = repair_flag;
    dialog.run_modal(nullptr);
  }

 private:
  database* owner_;
};

class module_link : public module_dialogs_link {
 public:
  int run_repair_dialog(HWND parent) override {
    bind_dialog_module();
    repair_dlg dialog;
    dialog.database_path = database::get_database_path();
    return static_cast<int>(dialog.run_modal(parent));
  }
  int run_cleaner_options(HWND parent) override {
    bind_dialog_module();
    return run_cleaner_options_dialog(parent);
  }
};

}  // namespace

void bind_engine_dialogs() { bind_dialog_module(); }

std::unique_ptr<repair_dialogs_link> make_repair_dialogs(database* owner) {
  return std::make_unique<progress_link>(owner);
}

module_dialogs_link& engine_module_dialogs() {
  static module_link dialogs;
  return dialogs;
}

namespace {
std::unique_ptr<cleaner_run_dialog> open_run_dialog(db_cleaner& cleaner, HWND parent) {
  bind_dialog_module();
  return open_cleaner_run_dialog(cleaner, parent);
}

// The module's exports and the cleaner find the dialogs once the engine is loaded.
const bool dialogs_set = (set_module_dialogs(&engine_module_dialogs()),
                          set_cleaner_run_dialog_opener(open_run_dialog), true);
}  // namespace
