// update_launcher::self_update: the engine's pending copies renamed onto
// its live files while it is unloaded.
#include "interfaces/update_interface.h"
#include "loading_dlg.h"
#include "res/resource_ids.h"
#include "update_launcher.h"

namespace {

// In this order: the engine, then the compression library it once shipped.
constexpr const char* kReplaced[] = {update_engine_name, "zlib.dll"};

}  // namespace

bool update_launcher::self_update() {
  if (splash_) splash_->SetText(IDS_UPDATING_UPDATE);
  for (const char* name : kReplaced) {
    const std::string target = folder_ + name;
    const std::string pending = target + update_pending_suffix;
    if (GetFileAttributesA(pending.c_str()) == INVALID_FILE_ATTRIBUTES) continue;
    // One rename replaces the file: when it fails the old file stays, so
    // an engine is always there to run.
    if (!MoveFileExA(pending.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING)) {
      CString format, text;
      format.LoadString(IDS_CANNOT_MOVE);
      text.Format(format, pending.c_str(), target.c_str());
      AfxMessageBox(text, MB_OK);
      return false;
    }
  }
  return true;
}
