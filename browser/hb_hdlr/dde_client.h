// A DDE client conversation whose transactions reach virtual handlers, and
// the module's one DDEML callback that finds the conversation's object.
// Used by browser_info_client.
#pragma once

#include <ddeml.h>
#include <windows.h>

class dde_client {
 public:
  dde_client() = default;
  virtual ~dde_client();
  dde_client(const dde_client&) = delete;
  dde_client& operator=(const dde_client&) = delete;

  // Initialises DDEML as a client-only application with the module's
  // callback; false when DDEML refuses.
  bool initialize();
  void uninitialize();
  // Ends a current conversation, then connects; false without an instance
  // or when nobody answers.
  bool connect(const char* service, const char* topic);
  // An asynchronous request for the item as text on the conversation.
  void request(const char* item);
  void disconnect();

  virtual void on_advise_data(HSZ, HSZ, HDDEDATA) {}
  virtual void on_disconnect(HSZ, HSZ, HDDEDATA) {}
  virtual void on_register(HSZ, HSZ, HDDEDATA) {}
  virtual void on_unregister(HSZ, HSZ, HDDEDATA) {}
  virtual void on_error(HSZ, HSZ, HDDEDATA) {}
  virtual void on_connect_confirm(HSZ, HSZ, HDDEDATA) {}
  virtual void on_transaction_complete(HSZ, HSZ, HDDEDATA) {}
  virtual void on_poke(HSZ, HSZ, HDDEDATA) {}
  virtual void on_execute(HSZ, HSZ, HDDEDATA) {}

  HCONV conversation() const { return conversation_; }

 protected:
  DWORD instance_ = 0;
  HCONV conversation_ = nullptr;
};
