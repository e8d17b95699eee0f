// The DDE part's tables of one process: instances, string handles, data
// handles and conversations, shared by the functions (dde_api.cpp) and the
// windows that carry the conversations (dde_window.cpp).
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include <ddeml.h>

namespace hb::dde {

struct instance {
  DWORD id = 0;
  PFNCALLBACK callback = nullptr;
  DWORD flags = 0;
  DWORD tid = 0;
  HWND window = nullptr;                  // the client end of its conversations
  std::map<std::string, HWND> services;   // lower-cased service name -> its window
  UINT last_error = DMLERR_NO_ERROR;
};

struct conversation {
  uintptr_t id = 0;
  DWORD instance = 0;
  bool client = false;
  HWND partner_window = nullptr;  // the window of the other side's process
  uintptr_t partner_id = 0;       // the conversation's id there
  std::string service, topic;
};

struct data_block {
  std::vector<BYTE> bytes;
  UINT format = 0;
  std::string item;
  bool app_owned = false;
};

// One lock for every table; callbacks are never called with it held.
std::mutex& lock();
std::map<DWORD, instance>& instances();
std::map<uintptr_t, conversation>& conversations();

// Instance lookup under the lock; null when none.
instance* find_instance_locked(DWORD id);
void set_error(DWORD id, UINT error);

uintptr_t next_id();

// String handles: one per text (letter case aside) in the process, counted.
HSZ string_handle(const std::string& text);
bool string_text(HSZ hsz, std::string* text);
bool release_string(HSZ hsz);

// Data handles.
HDDEDATA data_handle(data_block block);
bool data_get(HDDEDATA h, data_block* out);
bool release_data(HDDEDATA h);

std::string lower(const std::string& s);

}  // namespace hb::dde
