// The pages of the wizard's page sets, by dialog id.
#include "update/wizard/error_page.h"
#include "update/wizard/final_pages.h"
#include "update/wizard/page_base.h"
#include "update/wizard/page_custom.h"
#include "update/wizard/page_progress.h"
#include "update/wizard/page_update_type.h"
#include "update/wizard/wizard.h"
#include "update/wizard/wizard_ids.h"

CPageBase* make_wizard_page(UINT id) {
  if (id == IDD_PAGE_UPDATE_TYPE) return new CPageUpdateType;
  // A page whose own behaviour is still to come runs as a plain page when
  // the module has its dialog, so that the flows around it hold.
  if (!::FindResourceA(AfxGetResourceHandle(), MAKEINTRESOURCEA(id), RT_DIALOG)) return nullptr;
  if (id == IDD_PAGE_CUSTOM) return new CPageCustom;
  if (id == IDD_PAGE_ERROR) return new CErrorPage;
  if (id == IDD_PAGE_PROGRESS) return new CPageProgress;
  if (id == IDD_PAGE_FINAL) return new CPageFinal;
  if (id == IDD_PAGE_RESTART) return new CPageFinalRestart;
  if (id == IDD_PAGE_RESTORE) return new CRestorePage;
  return new CPageBase(id);
}
