// The module's registry of rule classes: each class name with its factory,
// indexed by class name and by run-time type name. Filled while the
// module's static objects are built.
#pragma once

#include "base/compare.h"
#include "base/list.h"
#include "base/tree.h"
#include "plugin_fw/rules/rule_base.h"

class dyncreate_manager {
 public:
  struct class_info {
    char* class_name;  // owned
    char* type_name;   // owned
    rule_factory factory;
    static void free(class_info* info);
  };

  // The module's one registry, built on first use, so that registrations
  // from any static object find it whatever the order of construction.
  static dyncreate_manager& instance();

  // Records a class; a name registered before keeps its first registration.
  void register_class(const char* class_name, rule_factory factory, const char* type_name);

  _list_map_t<class_info*, const char*, cmp_string> by_name;
  _list_map_t<class_info*, const char*, cmp_string> by_type;
  _list_t<class_info*, &class_info::free> classes;

  dyncreate_manager() = default;
  dyncreate_manager(const dyncreate_manager&) = delete;
  dyncreate_manager& operator=(const dyncreate_manager&) = delete;
  ~dyncreate_manager();
};
