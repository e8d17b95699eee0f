// Loading the host's library hb_cmn and opening its tokenizers.
#include "module/hb_cmn_library.h"

#include "base/trace_log.h"

namespace {

// Finds the tokenizer factories of hb_cmn by export name and calls them. The lookup runs on each
// call and gives null for a missing library as well as a missing export.
template <class Fn>
Fn export_of(const char* name) {
  HMODULE library = get_hb_cmn_instance();
  // Nothing checks the cast, so Fn must match the export's real signature.
  return library ? reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(library, name)))
                 : nullptr;
}

}  // namespace

cmn_tokenizer* open_tokenizer(int kind, int flag) {
  auto create = export_of<create_tokenizer_fn>("create_tokenizer");
  if (!create) {
    trace_log::write(nullptr, "[-] open_tokenizer: can't get creation function");
    return nullptr;
  }
  return create(kind, flag);
}

cmn_icmp_tokenizer* open_tokenizer_icmp() {
  auto create = export_of<create_tokenizer_icmp_fn>("create_tokenizer_icmp");
  if (!create) {
    trace_log::write(nullptr, "[-] open_tokenizer_cmp: can't get creation function");
    return nullptr;
  }
  return create();
}
