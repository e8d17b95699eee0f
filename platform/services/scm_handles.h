// Handles of the service control manager and of services, and the holds
// that a process's service handles keep in the state record (a service
// marked for deletion goes when the last hold of every process ends).
#pragma once

#include <memory>
#include <string>

#include <windows.h>
#include <winsvc.h>

#include "core/handles.h"
#include "services/service_store.h"

namespace hb::svc {

class scm_object : public kobject {
 public:
  bool manager = false;
  std::string service;  // the service's name as configured
  DWORD access = 0;
};

SC_HANDLE add_handle(std::shared_ptr<scm_object> object);
// The service a handle names; null (ERROR_INVALID_HANDLE) otherwise.
std::shared_ptr<scm_object> service_of(SC_HANDLE handle);
std::shared_ptr<scm_object> manager_of(SC_HANDLE handle);

// This process's hold of a service in the table: taken, dropped.
void hold(service_table& table, const std::string& name);
void release(service_state& s);

struct service_config;
// Marks a service running with the arguments given, first starting its
// program when its configuration asks for that; false (last error set) when
// the program cannot be started.
bool start_service(const service_config& c, service_state& s, std::vector<std::string> arguments);

}  // namespace hb::svc
