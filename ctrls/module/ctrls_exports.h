// hb_ctrls' own exports as its other parts call them.
#pragma once

#include "interfaces/hb_ctrls.h"

HB_EXPORT ITokenizer* OpenTokenizer(int type, unsigned flags);
HB_EXPORT void CloseTokenizer(ITokenizer* tokenizer);
