// The interface of every object that persists in a rule_storage: rules,
// plug-in settings and hb_log's address lists, which pass through it to and
// from hb_cmn's address dialog.
#pragma once

#include "interfaces/rule_storage.h"

// Operations in table order.
class serializable_object {
 public:
  // Back to the empty state.
  virtual void reset() = 0;
  // Copies other into this object; false when other is of another kind.
  virtual bool assign(const serializable_object* other) = 0;
  // 0 when both are equal.
  virtual int differs(const serializable_object* other) const = 0;
  // Reads the object from a section (0: the storage's top level).
  virtual bool load(rule_storage* storage, rule_storage::section section) = 0;
  // Writes the object into a section.
  virtual bool store(rule_storage* storage, rule_storage::section section) const = 0;

 protected:
  ~serializable_object() = default;
};
