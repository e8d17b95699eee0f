// The engine's one update description model, which the wizard, the
// corporate update and the install scripts share; cleared at unload.
#pragma once

#include "update/parser/update_parser.h"

CUpdateParser& global_parser();
