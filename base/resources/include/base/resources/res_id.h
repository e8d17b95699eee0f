// Resource ids: a number below 0x10000, or a counted name (length word and
// UTF-16 characters, as names stand in the resource directory).
#pragma once

#include <string>
#include <string_view>

#include <windows.h>

class res_id {
 public:
  res_id() = default;
  res_id(WORD number) : number_(number) {}  // NOLINT: numbers convert freely
  static res_id name(std::u16string_view text) {
    res_id id;
    id.named_ = true;
    id.name_ = text;
    return id;
  }

  bool is_number() const { return !named_; }
  WORD number() const { return number_; }
  const std::u16string& text() const { return name_; }

  bool operator==(const res_id& other) const = default;

 private:
  WORD number_ = 0;
  bool named_ = false;
  std::u16string name_;
};

// The order of every resource map (only the sign counts): a number sorts
// before every name; numbers give +1 when the first is smaller, so a walk
// runs 1, 2, 10, 300; names compare by their characters, a shorter name
// before a longer one that begins with it.
int _res_cmp_id(const res_id& a, const res_id& b);
