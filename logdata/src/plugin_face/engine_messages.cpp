// The process-wide numbers of the engine's host messages.
#include "plugin_face/engine_messages.h"

engine_host_messages& host_messages() {
  static engine_host_messages messages;
  return messages;
}
