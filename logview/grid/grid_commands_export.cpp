// Export and copy of the grid's rows: the file chosen with the save
// dialog or the clipboard, written by the export worker under the
// progress window.
#include <windows.h>

#include <commctrl.h>
#include <ole2.h>

#include <cstring>
#include <string>

#include "grid/grid_ctrl.h"
#include "module/log_module.h"
#include "module/resource_ids.h"
#include "util/log_util.h"

// Writes the grid's rows to a chosen file or to the clipboard. export_records reports whether the
// command is available when run is 0 and otherwise picks the target. Both targets put a file or a
// stream, the format and the choice of rows into export_ before calling run_progress_dialog, and
// they close or release the target after it returns, so the writing must be over by then.
int grid_ctrl::export_records(int id, int run) {
  const bool selected = id == grid_cmd::write_selected || id == grid_cmd::copy_selected;
  if (!query_ || row_count_ <= 0) return 0;
  if (selected && !usable_selection()) return 0;
  if (!run) return 1;
  return id == grid_cmd::write_all || id == grid_cmd::write_selected ? export_to_file(selected)
                                                                    : copy_records(selected);
}

int grid_ctrl::export_to_file(bool selected) {
  std::string filter = load_string_resource(IDS_EXPORT_FILE_TYPES, 1024).c_str();
  // The save dialog wants null-separated pairs ended by two nulls. Padding to 1024 supplies the
  // end, and the loop turns each line break into a separator.
  filter.resize(1024, '\0');
  for (char& c : filter)
    if (c == '\n') c = '\0';
  OPENFILENAMEA dialog{};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = window;
  dialog.lpstrFilter = filter.c_str();
  // The buffer is a member, so the path chosen last is proposed the next time.
  dialog.lpstrFile = export_path_;
  dialog.nMaxFile = sizeof export_path_;
  dialog.lpstrDefExt = "log";
  dialog.Flags = OFN_OVERWRITEPROMPT | OFN_EXPLORER | OFN_LONGNAMES | OFN_ENABLESIZING;
  if (!GetSaveFileNameA(&dialog)) return 0;
  HANDLE file = CreateFileA(export_path_, GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    show_system_error(GetLastError(), window, load_string_resource(IDS_LOG_WRITE_FAILED).c_str());
    return 0;
  }
  export_.file = file;
  export_.stream = nullptr;
  // Only the lower-case extension asks for the comma-separated form.
  export_.csv = std::strstr(export_path_, ".csv") != nullptr;
  export_.all_rows = !selected;
  const int range = static_cast<int>(SendMessageA(window, LVM_GETITEMCOUNT, 0, 0));
  run_progress_dialog(window, this, 0, range, load_string_resource(IDS_EXPORT_TO_FILE).c_str());
  CloseHandle(file);
  export_.file = nullptr;
  return 1;
}

int grid_ctrl::copy_records(bool selected) {
  const std::string caption = load_string_resource(IDS_EXPORT_TO_CLIPBOARD).c_str();
  auto fail = [&](bool opened) {
    // Read first, because closing the clipboard may change the last error.
    const DWORD error = GetLastError();
    if (opened) CloseClipboard();
    show_system_error(error ? error : ERROR_NOT_ENOUGH_MEMORY, window, caption.c_str());
    return 0;
  };
  if (!OpenClipboard(window)) return fail(false);
  // Emptying makes this window the clipboard's owner, as SetClipboardData needs. The former
  // contents are gone even if a later step fails.
  if (!EmptyClipboard()) return fail(true);
  // The block outlives the stream: the clipboard owns it once it is set.
  IStream* stream = nullptr;
  if (CreateStreamOnHGlobal(nullptr, FALSE, &stream) != S_OK || !stream) return fail(true);
  export_.file = nullptr;
  export_.stream = stream;
  export_.csv = false;
  export_.all_rows = !selected;
  const int range = static_cast<int>(SendMessageA(window, LVM_GETITEMCOUNT, 0, 0));
  run_progress_dialog(window, this, 1, range, caption.c_str());
  // CF_TEXT data ends at a null, which is added after the last row.
  const char end = '\0';
  HGLOBAL block = nullptr;
  const bool written =
      stream->Write(&end, 1, nullptr) == S_OK && GetHGlobalFromStream(stream, &block) == S_OK && block;
  stream->Release();
  export_.stream = nullptr;
  // Once SetClipboardData succeeds the system owns the block, so it may be freed here only when
  // the clipboard did not take it.
  if (!written || !SetClipboardData(CF_TEXT, block)) {
    if (block) GlobalFree(block);
    return fail(true);
  }
  CloseClipboard();
  return 1;
}
