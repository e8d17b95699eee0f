// The ICMP tokenizer: names of the ICMP message types.
#include <cstdio>
#include <string>

#include "call_log.h"
#include "token_table.h"
#include "tokenizer.h"

namespace hb::host {
namespace {

// Translates between ICMP type numbers and names by linear search in a small fixed table. name_of
// serves both number-to-name methods, while find_type goes the other way. The object counts its
// references and deletes itself at zero.
struct icmp_type {
  int32_t type;
  const char* name;
};

constexpr icmp_type kTypes[] = {
    {0, "Echo Reply"}, {3, "Destination Unreachable"}, {8, "Echo Request"}, {11, "Time Exceeded"}};

const char* name_of(int32_t type) {
  for (const auto& t : kTypes)
    if (t.type == type) return t.name;
  return nullptr;
}

class icmp_tokenizer final : public cmn_icmp_tokenizer {
 public:
  // Type 8 with code 0 gives "Echo Request/0"; a type outside the table, such as 5 with code 1,
  // gives "Type 5/1".
  int32_t name(char* text, int32_t size, int32_t type, int32_t code) override {
    log_callf("hb_cmn.log", "icmp name %d %d %d", type, code, size);
    const char* known = name_of(type);
    std::string out = known ? std::string(known) + "/" + std::to_string(code)
                            : "Type " + std::to_string(type) + "/" + std::to_string(code);
    return copy_text(out, text, size);
  }

  int32_t add_ref() override {
    log_call("hb_cmn.log", "icmp add_ref");
    return ++refs_;
  }

  int32_t type_name(int32_t type, char* text, int32_t size) override {
    log_callf("hb_cmn.log", "icmp type_name %d", type);
    const char* known = name_of(type);
    // Unlike name, an unknown type gets no substitute text: the caller sees an empty string and 0.
    if (!known) {
      copy_text("", text, size);
      return 0;
    }
    return copy_text(known, text, size);
  }

  // Case is ignored. 0 is a valid answer (Echo Reply), so only -1 means not found.
  int32_t find_type(const char* name) override {
    log_callf("hb_cmn.log", "icmp find_type %s", quoted(name).c_str());
    if (!name) return -1;
    for (const auto& t : kTypes)
      if (lower_ascii(t.name) == lower_ascii(name)) return t.type;
    return -1;
  }

  int32_t release() override {
    log_call("hb_cmn.log", "icmp release");
    int32_t left = --refs_;
    if (left == 0) delete this;
    return left;
  }

 private:
  // Private, so that outside code must go through release.
  ~icmp_tokenizer() = default;
  int32_t refs_ = 1;
};

}  // namespace

cmn_icmp_tokenizer* create_icmp_tokenizer() {
  return new icmp_tokenizer;
}

}  // namespace hb::host
