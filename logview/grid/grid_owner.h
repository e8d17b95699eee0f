// What the log grid needs of the view that embeds it: the node's section of
// "hb_log.ini", the node's IUnknown (through which it reaches INodeItem) and
// the header bar above the list. The view control serves it; tests stand in
// for it.
#pragma once

#include <windows.h>

class grid_header;

class grid_owner {
 public:
  // The node's section name; "" when the view has no node.
  virtual const char* section_name() = 0;
  // The node, not a reference; null without one.
  virtual IUnknown* node_unknown() = 0;
  // The bar above the list; null without one.
  virtual grid_header* header_bar() = 0;
  // Keeps the view alive (true) while one of its commands runs, and lets it
  // go (false): a command's request to its node may make the host drop the
  // view, as when a new filter node is selected or the node removed.
  virtual void hold_view(bool) {}

 protected:
  ~grid_owner() = default;
};
