// The host's library hb_cmn as hb_log's columns use it: the module, loaded
// once for the process from the executable's folder or from the folder of
// the host's "engine.dll", and its tokenizers.
#pragma once

#include <windows.h>

#include "interfaces/hb_cmn.h"

// The hb_cmn module, never freed; null (with a trace line) while it cannot
// be loaded.
HMODULE get_hb_cmn_instance();

// A tokenizer from create_tokenizer (kind, flag); null, with a trace line
// when the export is missing.
cmn_tokenizer* open_tokenizer(int kind, int flag = 0);
// The ICMP tokenizer from create_tokenizer_icmp; null likewise.
cmn_icmp_tokenizer* open_tokenizer_icmp();
