// CEventContainer: the holder in which a plug-in on the class library hands
// an event record to the host's event list (engine runtime command 28). The
// host reads it during the call; the record stays the plug-in's. attachguard
// and dnsstore use it.
#pragma once

#include <cstdint>

#include <afx.h>

#include "interfaces/event_info.h"

class CEventContainer : public CObject {
 public:
  explicit CEventContainer(IEventInfo* info) : info(info) {}

  IEventInfo* info;
  uint32_t reserved[2] = {0, 0};
};
