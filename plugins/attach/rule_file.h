// The attachment rule (a rule_base with a file type and a description), the
// settings' list of them and the settings object that the plug-in answers
// for its storage interface. Used by the attachment quarantine plug-in.
#pragma once

#include "base/list.h"
#include "interfaces/cloneable_list.h"
#include "plugin_fw/rules/rule_base.h"

class CArchive;
class text_writer;
class line_reader;

// One entry of the action table: an action bit and its meaning's flag.
struct rule_action {
  uint32_t action;
  uint32_t flag;
};

class rule_file : public rule_base {
 public:
  static constexpr int file_type_size = 50;
  static constexpr int file_descr_size = 250;

  // One reference, empty texts, a new identifier, both actions on.
  rule_file();

  char file_type[file_type_size] = {};    // "file_type"
  char file_descr[file_descr_size] = {};  // "file_descr"

  const rule_field_entry* get_field_map(int* count) const override;
  virtual const rule_action* action_table(int* count) const;
  // Appends the rule's line: "type", "description", actions, direction.
  virtual bool write_text(text_writer* writer) const;
  // Fills the rule from one line of the plain or the structured form.
  virtual bool read_text(line_reader* reader);
  // A plain extension that a file name can end with.
  bool is_usable() const;
  void reset() override;
  bool assign(const serializable_object* other) override;
  int differs(const serializable_object* other) const override;
  bool load(rule_storage* storage, rule_storage::section section) override;
  bool store(rule_storage* storage, rule_storage::section section) const override;

 protected:
  ~rule_file() override = default;
};

// The ordered rules; the list holds one reference of each.
class rule_list : public _cloneable_list_t<rule_file*> {
 public:
  ~rule_list() override { release_rules(); }
  // Hands the list the caller's reference.
  void append(rule_file* rule) { add(rule); }
  void release_rules();
  bool load(rule_storage* storage, rule_storage::section section);
  bool store(rule_storage* storage, rule_storage::section section) const;
};

// The plug-in's settings: its enabled flag and its rules, in the section
// "attachguard" of a storage.
class rule_storage_base : public serializable_object {
 public:
  rule_storage_base();
  virtual ~rule_storage_base();

  void reset() override;
  bool assign(const serializable_object* other) override;
  int differs(const serializable_object* other) const override;
  bool load(rule_storage* storage, rule_storage::section parent) override;
  bool store(rule_storage* storage, rule_storage::section parent) const override;
  // The .ini form: "AttachmentFilter" and "AttachmentFilter\Rules".
  bool load_ini(const char* path);
  bool store_ini(const char* path) const;
  // The archive form: a version (2) and the switch; no rules. Loading any
  // version empties the rules; one before 2 keeps the switch.
  void serialize(CArchive& archive);

  uint8_t enabled = 1;  // "EnablePlugin"
  rule_list* rules;     // counted: the list releases itself
};
