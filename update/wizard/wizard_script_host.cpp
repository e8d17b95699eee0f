// The run's one script host, made with its engine on first use.
#include "update/script/inst_host.h"
#include "update/wizard/wizard.h"

CInstHost* CWizard::get_script_host() {
  if (!script_host_) {
    script_host_ = new CInstHost;
    script_host_->init_script_engine();
  }
  return script_host_;
}

void CWizard::delete_script_host() {
  delete script_host_;
  script_host_ = nullptr;
}
