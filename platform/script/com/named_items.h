// The host's named items as the engine's resolver: each item's members are
// global names of the script, called through the item's IDispatch.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <activscp.h>

#include <hbscript/host_names.h>

namespace hb::script::com {

// One item: its dispatch interface is asked of the site on first use and
// released when the engine closes (calls after that find no member).
struct named_item {
  std::u16string name;
  DWORD flags = 0;
  bool asked = false;
  IDispatch* dispatch = nullptr;
};

class named_items final : public resolver {
 public:
  // The site is not owned; it must stay set while scripts run.
  void set_site(IActiveScriptSite* site) { site_ = site; }
  // False when an item of that name exists already.
  bool add(const std::u16string& name, DWORD flags);
  // Releases every item's interface and forgets the items.
  void clear();

  std::shared_ptr<host_name> find(std::u16string_view name) override;

 private:
  IDispatch* dispatch_of(named_item& item);

  IActiveScriptSite* site_ = nullptr;
  std::vector<std::shared_ptr<named_item>> items_;
  // Every name resolved once: the member found (null when no item knows it).
  std::unordered_map<std::u16string, std::shared_ptr<host_name>> resolved_;
};

}  // namespace hb::script::com
