// Install scripts run from the component archives, once per component.
#include "update/script/inst_host.h"

bool CInstHost::update_application(::update_application&, const char*) { return false; }
bool CInstHost::execute_scripts() { return false; }
