// The tokenizer exports: port and protocol tokenizers by kind, and the ICMP
// tokenizer; each object is freed only by its Close export.
#include <afxwin.h>

#include "tokenizers/icmp_tokenizer.h"
#include "tokenizers/port_tokenizer.h"

namespace {

// Creates and destroys the tokenizers given out across the module boundary. OpenTokenizer picks
// the class by kind and loads its list before returning it, while the ICMP tokenizer needs no list
// file. Each export switches the MFC module state to this module before doing its work.
CPortTokenizer* make_tokenizer(int type, unsigned flags) {
  switch (type) {
    case ctrls_tokenizer::tcp_ports: return new CPortTokenizerTCP(flags);
    case ctrls_tokenizer::udp_ports: return new CPortTokenizerUDP(flags);
    case ctrls_tokenizer::protocols: return new CTokenizerProtocols(flags);
    default: return nullptr;
  }
}

}  // namespace

HB_EXPORT ITokenizer* OpenTokenizer(int type, unsigned flags) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  CPortTokenizer* tokenizer = make_tokenizer(type, flags);
  if (!tokenizer) {
    OutputDebugStringA("Wrong tokenizer type\r\n");
    return nullptr;
  }
  // Loading calls virtual methods for the file and section names, so it must follow construction
  // of the derived object.
  tokenizer->Load();
  return tokenizer;
}

HB_EXPORT void CloseTokenizer(ITokenizer* tokenizer) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  if (!tokenizer) return;
  // The cast holds only for objects from OpenTokenizer.
  auto* own = static_cast<CPortTokenizer*>(tokenizer);
  own->Clear();
  delete own;
}

HB_EXPORT ITokenizerICMP* OpenICMPTokenizer() {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  return new CTokenizerICMP;
}

HB_EXPORT void CloseICMPTokenizer(ITokenizerICMP* tokenizer) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  delete static_cast<CTokenizerICMP*>(tokenizer);
}
