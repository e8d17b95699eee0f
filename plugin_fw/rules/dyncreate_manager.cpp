// The module's registry of rule classes and the registration of the six
// rule classes of the framework.
#include "plugin_fw/rules/dyncreate_manager.h"

#include <cstdlib>
#include <cstring>
#include <typeinfo>

#include "plugin_fw/rules/rule_classes.h"

// Must mirror register_class: the strings come from strdup and go back through std::free, the
// record comes from new and is deleted.
void dyncreate_manager::class_info::free(class_info* info) {
  std::free(info->class_name);
  std::free(info->type_name);
  delete info;
}

dyncreate_manager& dyncreate_manager::instance() {
  static dyncreate_manager registry;
  return registry;
}

// The records go with the list; the maps only point into them.
dyncreate_manager::~dyncreate_manager() = default;

void dyncreate_manager::register_class(const char* class_name, rule_factory factory,
                                       const char* type_name) {
  // A null name or a repeated one is dropped silently. Only the class name is checked for repeats,
  // not the type name.
  if (!class_name || by_name.find(class_name)) return;
  auto* info = new class_info{strdup(class_name), strdup(type_name ? type_name : ""), factory};
  // Both maps are keyed by the record's own copies of the strings, not by the caller's pointers,
  // so a record must not be freed or renamed while the maps are in use. The list takes the
  // ownership.
  by_name.insert(info, info->class_name);
  by_type.insert(info, info->type_name);
  classes.add(info);
}

// The class names are fixed text, while typeid names are spelled as the compiler chooses, so look
// up by_type only with a name that also came from typeid. Calling this again adds nothing.
bool register_rule_classes() {
  auto& registry = dyncreate_manager::instance();
  registry.register_class("rule_firewall_tcp", &rule_firewall_tcp::create,
                          typeid(rule_firewall_tcp).name());
  registry.register_class("rule_firewall_udp", &rule_firewall_udp::create,
                          typeid(rule_firewall_udp).name());
  registry.register_class("rule_firewall_icmp", &rule_firewall_icmp::create,
                          typeid(rule_firewall_icmp).name());
  registry.register_class("rule_firewall_protocol", &rule_firewall_protocol::create,
                          typeid(rule_firewall_protocol).name());
  registry.register_class("rule_tdi_tcp", &rule_tdi_tcp::create, typeid(rule_tdi_tcp).name());
  registry.register_class("rule_tdi_udp", &rule_tdi_udp::create, typeid(rule_tdi_udp).name());
  return true;
}
