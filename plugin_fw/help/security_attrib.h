// security_attrib: the attributes of the named objects the help launcher
// makes, owning the security descriptor they may point to.
#pragma once

#include <memory>

#include <windows.h>

class security_attrib : public SECURITY_ATTRIBUTES {
 public:
  // No descriptor (the creator's default security); handles inheritable.
  security_attrib();
  security_attrib(const security_attrib&) = delete;
  security_attrib& operator=(const security_attrib&) = delete;
  ~security_attrib() = default;

  // A descriptor with a NULL DACL: full access for everyone. True when set.
  bool set_null_dacl();

 private:
  std::unique_ptr<SECURITY_DESCRIPTOR> descriptor;
};
