// The update service's calls over the corporate protocol: open, start
// session, download a file in chunks, close. The corporate download list
// drives it on its worker thread.
#pragma once

#include "update/corporate/remote_command_client.h"

class update_client : public remote_command_client {
 public:
  ~update_client() override = default;
  // 0 success; 1 the local file not created; 3 a call failed (or the remote
  // name is longer than the call holds); 4 an empty reply; 5 a reply whose
  // length or position does not fit its chunk; 6 another client kind; 7 the
  // local file not written; 8 the file grew beyond size_limit (the local
  // file is then removed); -1 without a connection.
  virtual int download_file(const char* remote_name, const char* local_path);
  virtual bool open();
  virtual bool close();
  // Tells the server this computer's name, address and system.
  virtual bool start_session();

  // The most bytes download_file takes for one file; 0 for no bound.
  uint64_t size_limit = 0;

 private:
  bool session_call(uint32_t method);
};
