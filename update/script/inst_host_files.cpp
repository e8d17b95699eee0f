// The scripts' copy list: tasks queued, checked and copied by the host's
// file task queue.
#include "update/core/error_list.h"
#include "update/files/file_task_queue.h"
#include "update/script/inst_host.h"
#include "update/settings/run_state.h"

namespace {
const char* text_or_empty(LPCTSTR text) { return text ? text : ""; }
}  // namespace

void CInstHost::AddToCopyList(LPCTSTR file, LPCTSTR folder, LPCTSTR archive) {
  report("[add_copy_task] %s %s %s", text_or_empty(file), text_or_empty(folder), text_or_empty(archive));
  if (m_pFileQueue) m_pFileQueue->add_copy_task(text_or_empty(file), text_or_empty(folder), text_or_empty(archive));
}

BOOL CInstHost::CheckCurrentFiles() {
  if (!m_pFileQueue) return FALSE;
  // An early stop also answers true: only a needed copy says otherwise.
  m_pFileQueue->check_files();
  return !m_pFileQueue->copy_needed();
}

BOOL CInstHost::CopyFiles() {
  if (!m_pFileQueue || !m_pFileQueue->copy_files()) return FALSE;
  current_run().files_copied = true;
  return TRUE;
}

BOOL CInstHost::DeleteFile(LPCTSTR path) { return m_pFileQueue && m_pFileQueue->delete_file(text_or_empty(path)); }
