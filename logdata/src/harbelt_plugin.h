// The interface every plug-in entry returns to the host that loads it.
#pragma once

#include <windows.h>

// Codes of the plug-in command set that the engine answers itself.
namespace plugin_command {
constexpr int attach = 0;  // data: the host's harbelt_core
constexpr int detach = 1;
}  // namespace plugin_command

class harbelt_plugin {
 public:
  virtual ULONG add_ref() = 0;
  virtual ULONG release() = 0;
  // A numbered command of a command set; 0 for one the plug-in ignores.
  virtual int command(const GUID& command_set, int code, void* data, int data_type) = 0;
  // The interface for the identifier without a reference added, or null.
  virtual void* query_interface(const GUID& id) = 0;

 protected:
  ~harbelt_plugin() = default;
};

// The plug-in command set shared by the host and every plug-in.
extern const GUID plugin_command_set;
