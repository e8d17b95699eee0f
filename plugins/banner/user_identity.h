// user_identity: while it lives, the calling thread acts for the logged-on
// user whose token the host hands out (query 33), so that the user's files
// are read and written as the user's own. Failures are traced and the
// operation goes on under the host's identity.
#pragma once

#include <windows.h>

class harbelt_core;

class user_identity {
 public:
  explicit user_identity(harbelt_core* host);
  ~user_identity();
  user_identity(const user_identity&) = delete;
  user_identity& operator=(const user_identity&) = delete;

 private:
  HANDLE duplicate = nullptr;
  bool impersonating = false;
};
