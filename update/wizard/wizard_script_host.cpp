// The run's one script host, made on first use.
#include "update/wizard/wizard.h"

// The script host joins the wizard with the install scripts; until then
// the wizard runs no script.
CInstHost* CWizard::get_script_host() { return script_host_; }

void CWizard::delete_script_host() { script_host_ = nullptr; }
