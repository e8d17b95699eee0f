// hb_cmn's dialogs as its exports make them.
#pragma once

#include "interfaces/hb_cmn.h"

namespace hb::host {

cmn_address_dialog* create_address_dialog();
cmn_port_dialog* create_port_dialog();
cmn_protocol_dialog* create_protocol_dialog();
cmn_column_dialog* create_column_dialog();

}  // namespace hb::host
