// The text in which every column filter saves its settings: a flat run of
// items "{name:=value}" in the order they were put, read back by plain
// search for the first "{name:=". Used by the filters and their tests.
#pragma once

#include <cstdint>
#include <vector>

#include "base/string.h"

class property_bag {
 public:
  // Name and value together; the five characters "{", ":=", "}" make 4095.
  static constexpr size_t max_item_text = 4090;

  property_bag() = default;
  virtual ~property_bag() = default;

  // Replaces the text; null empties the bag.
  void set_text(const char* text);
  _string get_text() const { return _string(text.c_str()); }
  const char* c_str() const { return text.c_str(); }

  // Appends {name:=value}. Refuses (false, nothing appended) a null name or
  // value, an item longer than max_item_text, and anything that would not
  // read back as written: a value holding "}", CR or LF, a name holding
  // "{", "}", ":=", CR or LF.
  bool put_string(const char* name, const char* value);
  bool put_int(const char* name, int32_t value);
  bool put_bool(const char* name, bool value);
  bool put_real(const char* name, double value);
  // One item per element, named name_0, name_1, ... over the elements
  // accepted; each refused element is traced and left out.
  bool put_list(const char* name, const std::vector<_string>& values);

  // The value of the first "{name:=" up to the next "}"; the default when
  // there is none or no "}" follows.
  _string get_string(const char* name, const char* default_value) const;
  int32_t get_int(const char* name, int32_t default_value) const;
  bool get_bool(const char* name, bool default_value) const;
  double get_real(const char* name, double default_value) const;
  // Appends name_0, name_1, ... up to the first absent or empty element.
  bool get_list(const char* name, std::vector<_string>& values) const;

 private:
  _string text;
};
