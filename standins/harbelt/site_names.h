// The host's site names: the sites of the web requests it has seen, in the
// order they first came, offered to the active-content plug-in's "Add
// Site" dialog.
#pragma once

#include <deque>
#include <string>

#include "interfaces/host_services.h"

class site_name_list : public host_site_names {
 public:
  // A name already listed (without regard to case) is not added again.
  void add(const std::string& name);
  void* first() override;
  void* next(void* position) override;
  const char* text(void* position) override;

 private:
  // A deque keeps its elements in place as it grows.
  std::deque<std::string> names;
};
