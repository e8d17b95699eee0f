// The host's library hb_cmn as hb_log's columns use it: the base library's
// module (get_hb_cmn_instance) and its tokenizers.
#pragma once

#include <windows.h>

#include "base/hb_cmn_instance.h"
#include "interfaces/hb_cmn.h"


// A tokenizer from create_tokenizer (kind, flag); null, with a trace line
// when the export is missing.
cmn_tokenizer* open_tokenizer(int kind, int flag = 0);
// The ICMP tokenizer from create_tokenizer_icmp; null likewise.
cmn_icmp_tokenizer* open_tokenizer_icmp();
