// The service control manager: opening it, creating, opening, deleting
// services and closing their handles.
#include <strings.h>

#include <cstring>

#include "core/last_error.h"
#include "core/peers.h"
#include "core/shared.h"
#include "services/scm_handles.h"
#include "services/service_config.h"

namespace hb::svc {

// Hands out handles to the service manager and to services, and takes them back. A handle stands
// for an scm_object that is either a manager or the name of a service; manager_of and service_of
// turn it back and refuse the other kind. That a service exists is decided by its configuration,
// while its state, deletion mark and holds live in the table edited through change_table. Creating
// or opening a service adds a hold for this process before the handle is made, and
// CloseServiceHandle drops one.
SC_HANDLE add_handle(std::shared_ptr<scm_object> object) {
  HANDLE h = handle_add(std::move(object));
  if (!h) return fail(ERROR_NOT_ENOUGH_MEMORY, SC_HANDLE(nullptr));
  return reinterpret_cast<SC_HANDLE>(h);
}

// A manager's handle is refused with the same error as an unknown one. The error is given here, so
// callers only have to return when they get null.
std::shared_ptr<scm_object> service_of(SC_HANDLE handle) {
  auto o = handle_get_as<scm_object>(reinterpret_cast<HANDLE>(handle));
  if (!o || o->manager) return fail(ERROR_INVALID_HANDLE, nullptr);
  return o;
}

std::shared_ptr<scm_object> manager_of(SC_HANDLE handle) {
  auto o = handle_get_as<scm_object>(reinterpret_cast<HANDLE>(handle));
  if (!o || !o->manager) return fail(ERROR_INVALID_HANDLE, nullptr);
  return o;
}

// Holds are counted per process: opening a service three times leaves one holder with a count of
// 3. A name not yet in the table gets an entry first.
void hold(service_table& table, const std::string& name) {
  service_state* s = table.find(name);
  if (!s) {
    table.services.push_back(service_state{});
    s = &table.services.back();
    s->name = name;
  }
  // The start time is compared along with the id, because the system reuses process ids and an
  // ended process's hold must not pass for ours.
  for (auto& h : s->holders)
    if (h.pid == current_pid() && h.started == own_start_time()) {
      ++h.count;
      return;
    }
  s->holders.push_back({current_pid(), 1, own_start_time()});
}

// Drops one hold of this process, and changes nothing when it has none. The test for a count above
// 0 keeps the count from going below it.
void release(service_state& s) {
  for (auto& h : s.holders)
    if (h.pid == current_pid() && h.started == own_start_time() && h.count > 0) {
      --h.count;
      break;
    }
  // Done after the loop, since erasing inside it would invalidate its iterators.
  std::erase_if(s.holders, [](const holder& h) { return h.count == 0; });
}

}  // namespace hb::svc

using namespace hb;
using namespace hb::svc;

namespace {

bool valid_name(LPCSTR name) {
  if (!name || !*name) return false;
  size_t n = std::strlen(name);
  return n <= 256 && !std::strpbrk(name, "\\/");
}

// The dependencies' list: texts each ended by a NUL, the list by another,
// read no further than 64 KiB.
std::vector<std::string> read_list(LPCSTR list) {
  std::vector<std::string> out;
  // For "a\0b\0\0" the total goes to 2 and then 4, where the second NUL in a row ends the list
  // with a and b read. A null or empty list gives no entries. The limit passed to strnlen shrinks
  // with the total, so a text lacking its NUL is cut at the bound.
  for (size_t total = 0; list && *list && total < 65536;) {
    size_t n = strnlen(list, 65536 - total);
    out.emplace_back(list, n);
    list += n + 1;
    total += n + 1;
  }
  return out;
}

}  // namespace

SC_HANDLE WINAPI OpenSCManagerA(LPCSTR lpMachineName, LPCSTR lpDatabaseName, DWORD dwDesiredAccess) {
  // This machine only.
  if (lpMachineName && *lpMachineName) return fail(ERROR_INVALID_PARAMETER, SC_HANDLE(nullptr));
  // A null name means the active database; an empty one is refused, as it does not match.
  if (lpDatabaseName && strcasecmp(lpDatabaseName, SERVICES_ACTIVE_DATABASEA) != 0)
    return fail(ERROR_INVALID_NAME, SC_HANDLE(nullptr));
  auto o = std::make_shared<scm_object>();
  o->manager = true;
  o->access = dwDesiredAccess;
  return add_handle(o);
}

SC_HANDLE WINAPI CreateServiceA(SC_HANDLE hSCManager, LPCSTR lpServiceName, LPCSTR lpDisplayName,
                                DWORD dwDesiredAccess, DWORD dwServiceType, DWORD dwStartType, DWORD dwErrorControl,
                                LPCSTR lpBinaryPathName, LPCSTR lpLoadOrderGroup, LPDWORD lpdwTagId,
                                LPCSTR lpDependencies, LPCSTR lpServiceStartName, LPCSTR) {
  if (!manager_of(hSCManager)) return nullptr;
  if (!valid_name(lpServiceName)) return fail(ERROR_INVALID_NAME, SC_HANDLE(nullptr));
  // The interactive flag is taken off so that the kind can be compared exactly; the check below
  // still refuses it for drivers.
  DWORD kind = dwServiceType & ~SERVICE_INTERACTIVE_PROCESS;
  bool driver = kind == SERVICE_KERNEL_DRIVER || kind == SERVICE_FILE_SYSTEM_DRIVER;
  bool win32 = kind == SERVICE_WIN32_OWN_PROCESS || kind == SERVICE_WIN32_SHARE_PROCESS;
  // Boot and system starts (0 and 1) are for drivers only, so a program's start type must be 2 to
  // 4. A tag id cannot be asked for.
  if ((!driver && !win32) || (driver && (dwServiceType & SERVICE_INTERACTIVE_PROCESS)) ||
      dwStartType > SERVICE_DISABLED || (win32 && dwStartType < SERVICE_AUTO_START) ||
      dwErrorControl > SERVICE_ERROR_CRITICAL || !lpBinaryPathName || !*lpBinaryPathName || lpdwTagId)
    return fail(ERROR_INVALID_PARAMETER, SC_HANDLE(nullptr));
  service_config c;
  c.name = lpServiceName;
  c.type = dwServiceType;
  c.start = dwStartType;
  c.error_control = dwErrorControl;
  c.image_path = lpBinaryPathName;
  c.display_name = lpDisplayName && *lpDisplayName ? lpDisplayName : lpServiceName;
  c.group = lpLoadOrderGroup ? lpLoadOrderGroup : "";
  c.dependencies = read_list(lpDependencies);
  // Drivers run under no account, so their object name is left unset.
  if (win32) c.object_name = lpServiceStartName && *lpServiceStartName ? lpServiceStartName : "LocalSystem";
  std::string name = c.name;
  bool ok = change_table([&](service_table& t) {
    // Tested before the configuration, which a marked service still has; the other order would
    // answer that the service exists.
    if (service_state* s = t.find(name); s && s->deleted) return fail(ERROR_SERVICE_MARKED_FOR_DELETE, false);
    if (config_exists(name)) return fail(ERROR_SERVICE_EXISTS, false);
    LONG rc = write_config(c);
    if (rc != ERROR_SUCCESS) return fail(static_cast<DWORD>(rc), false);
    if (service_state* s = t.find(name)) *s = new_state(name);  // a state left from an earlier service
    // Comes after the reset above, which would otherwise wipe the new hold.
    hold(t, name);
    return true;
  });
  if (!ok) return nullptr;
  auto o = std::make_shared<scm_object>();
  o->service = name;
  o->access = dwDesiredAccess;
  SC_HANDLE h = add_handle(o);
  if (h) set_last_error(ERROR_SUCCESS);
  return h;
}

SC_HANDLE WINAPI OpenServiceA(SC_HANDLE hSCManager, LPCSTR lpServiceName, DWORD dwDesiredAccess) {
  if (!manager_of(hSCManager)) return nullptr;
  if (!valid_name(lpServiceName)) return fail(ERROR_INVALID_NAME, SC_HANDLE(nullptr));
  service_config c;
  if (!read_config(lpServiceName, c)) return fail(ERROR_SERVICE_DOES_NOT_EXIST, SC_HANDLE(nullptr));
  std::string name = lpServiceName;
  if (!change_table([&](service_table& t) {
        // The table's spelling of the name replaces the caller's when there is an entry. name is
        // captured by reference, so the new handle carries that spelling too.
        if (service_state* s = t.find(name)) name = s->name;
        hold(t, name);
        return true;
      }))
    return nullptr;
  auto o = std::make_shared<scm_object>();
  o->service = name;
  o->access = dwDesiredAccess;
  return add_handle(o);
}

// Only sets the mark. The configuration stays, so handles already open can still query the
// service, while CreateServiceA refuses the name.
BOOL WINAPI DeleteService(SC_HANDLE hService) {
  auto o = service_of(hService);
  if (!o) return FALSE;
  return change_table([&](service_table& t) {
    service_state* s = t.find(o->service);
    if (!s || !config_exists(o->service)) return fail(ERROR_SERVICE_DOES_NOT_EXIST, false);
    if (s->deleted) return fail(ERROR_SERVICE_MARKED_FOR_DELETE, false);
    s->deleted = true;
    return true;
  });
}

BOOL WINAPI CloseServiceHandle(SC_HANDLE hSCObject) {
  // Read directly rather than through service_of, since both kinds of handle are closed here. o
  // keeps the object alive after handle_remove, so its fields can still be read.
  auto o = handle_get_as<scm_object>(reinterpret_cast<HANDLE>(hSCObject));
  if (!o) return fail(ERROR_INVALID_HANDLE, FALSE);
  handle_remove(reinterpret_cast<HANDLE>(hSCObject));
  if (o->manager) return TRUE;
  // The handle is gone whatever the record says; a damaged record keeps no
  // holds to drop.
  change_table([&](service_table& t) {
    if (service_state* s = t.find(o->service)) release(*s);
    return true;
  });
  return TRUE;
}
