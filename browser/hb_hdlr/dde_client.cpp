// The DDE client conversations and the module's DDEML callback.
#include "dde_client.h"

#include <map>

namespace {

// Conversation handle to its object; every use is on the thread that owns
// the conversations (DDEML calls back on it). Made with the first
// conversation and freed with the last, so that an unloaded module leaves
// nothing behind: not a static object, which the end of the process may
// destroy before a client that still disconnects.
using client_map = std::map<HCONV, dde_client*>;
client_map* clients = nullptr;

dde_client* client_of(HCONV conversation) {
  if (!clients) return nullptr;
  auto found = clients->find(conversation);
  return found == clients->end() ? nullptr : found->second;
}

HDDEDATA CALLBACK dde_callback(UINT type, UINT, HCONV conversation, HSZ first, HSZ second, HDDEDATA data,
                               ULONG_PTR, ULONG_PTR) {
  if (type == XTYP_CONNECT) return reinterpret_cast<HDDEDATA>(1);
  dde_client* client = client_of(conversation);
  if (!client) return nullptr;
  switch (type) {
    case XTYP_ADVDATA: client->on_advise_data(first, second, data); break;
    case XTYP_DISCONNECT: client->on_disconnect(first, second, data); break;
    case XTYP_REGISTER: client->on_register(first, second, data); break;
    case XTYP_UNREGISTER: client->on_unregister(first, second, data); break;
    case XTYP_ERROR: client->on_error(first, second, data); break;
    case XTYP_CONNECT_CONFIRM: client->on_connect_confirm(first, second, data); break;
    case XTYP_XACT_COMPLETE: client->on_transaction_complete(first, second, data); break;
    case XTYP_POKE: client->on_poke(first, second, data); break;
    case XTYP_EXECUTE: client->on_execute(first, second, data); break;
  }
  return nullptr;
}

}  // namespace

dde_client::~dde_client() {
  uninitialize();
}

bool dde_client::initialize() {
  if (instance_) return true;
  return DdeInitializeA(&instance_, dde_callback, APPCMD_CLIENTONLY, 0) == DMLERR_NO_ERROR;
}

void dde_client::uninitialize() {
  disconnect();
  if (instance_) DdeUninitialize(instance_);
  instance_ = 0;
}

bool dde_client::connect(const char* service, const char* topic) {
  if (!instance_) return false;
  disconnect();
  HSZ service_name = DdeCreateStringHandleA(instance_, service, CP_WINANSI);
  HSZ topic_name = DdeCreateStringHandleA(instance_, topic, CP_WINANSI);
  // The context's size is the structure's own: DDEML refuses any other.
  CONVCONTEXT context{};
  context.cb = sizeof(CONVCONTEXT);
  HCONV conversation = DdeConnect(instance_, service_name, topic_name, &context);
  if (service_name) DdeFreeStringHandle(instance_, service_name);
  if (topic_name) DdeFreeStringHandle(instance_, topic_name);
  if (!conversation) return false;
  conversation_ = conversation;
  if (!clients) clients = new client_map;
  (*clients)[conversation] = this;
  return true;
}

void dde_client::request(const char* item) {
  if (!instance_ || !conversation_) return;
  HSZ item_name = DdeCreateStringHandleA(instance_, item, CP_WINANSI);
  DWORD id = 0;
  DdeClientTransaction(nullptr, 0, conversation_, item_name, CF_TEXT, XTYP_REQUEST, TIMEOUT_ASYNC, &id);
  if (item_name) DdeFreeStringHandle(instance_, item_name);
}

void dde_client::disconnect() {
  if (!conversation_) return;
  if (clients) {
    clients->erase(conversation_);
    if (clients->empty()) {
      delete clients;
      clients = nullptr;
    }
  }
  DdeDisconnect(conversation_);
  conversation_ = nullptr;
}
