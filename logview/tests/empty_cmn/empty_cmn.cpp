// An hb_cmn whose dialogs are confirmed without giving a result, for the
// filters' tests: its tokenizers name nothing and read any text as port 80.
#include <cstdint>

#include "interfaces/hb_cmn.h"

namespace {

// The list points into itself, at its member `only`, so an object must not be copied or moved. It
// starts with one reference, which belongs to whoever receives it.
class one_range final : public cmn_range_list {
 public:
  one_range() {
    count = 1;
    cmn_range_list::ranges = &only;
  }
  int32_t add_ref() override { return ++refs; }
  // The count is copied first because no member may be read after `delete this`.
  int32_t release() override {
    const int32_t left = --refs;
    if (!left) delete this;
    return left;
  }

 private:
  uint32_t only = make_port_range(80, 80);
  int32_t refs = 1;
};

class tokenizer final : public cmn_tokenizer {
 public:
  int32_t add_ref() override { return ++refs; }
  int32_t release() override {
    const int32_t left = --refs;
    if (!left) delete this;
    return left;
  }
  // A null first entry ends any enumeration at once, and `find` answers -1 for every name.
  cmn_token_entry first() override { return nullptr; }
  cmn_token_entry next(cmn_token_entry) override { return nullptr; }
  // The buffer is ended only if it has room for the NUL; a size of 0 leaves it untouched.
  int32_t name(uint32_t, char* buffer, int32_t size) override {
    if (size > 0) buffer[0] = '\0';
    return 0;
  }
  int32_t find(const char*) override { return -1; }
  int32_t kind() override { return 0; }
  uint32_t number(cmn_token_entry) override { return 0; }
  // The text is ignored, so even an empty or malformed one succeeds. The caller gets a new list on
  // each call and has to release it.
  bool parse(cmn_range_list** out, const char*, int32_t, int32_t) override {
    *out = new one_range;
    return true;
  }

 private:
  int32_t refs = 1;
};

// Nothing is counted here: `add_ref` returns a fixed 2 and the first `release` deletes the object,
// so a dialog can have one owner only. `run` reports a confirmed dialog while `result` is null,
// the combination a filter has to cope with.
class address_dialog final : public cmn_address_dialog {
 public:
  int32_t add_ref() override { return 2; }
  int32_t release() override {
    delete this;
    return 0;
  }
  bool run(HWND) override { return true; }
  void set_title(const char*) override {}
  void set_input(serializable_object*) override {}
  serializable_object* result() override { return nullptr; }
};

// Has the same single-owner lifetime as the address dialog, and drops the ranges and tokenizer it
// is given without taking a reference.
class port_dialog final : public cmn_port_dialog {
 public:
  int32_t add_ref() override { return 2; }
  int32_t release() override {
    delete this;
    return 0;
  }
  bool run(HWND) override { return true; }
  void set_title(const char*) override {}
  void set_input(cmn_range_list*, cmn_tokenizer*) override {}
  cmn_range_list* result() override { return nullptr; }
};

// Confirms with a null protocol list, which is not the same as an empty one.
class protocol_dialog final : public cmn_protocol_dialog {
 public:
  int32_t add_ref() override { return 2; }
  int32_t release() override {
    delete this;
    return 0;
  }
  bool run(HWND) override { return true; }
  void set_title(const char*) override {}
  void set_input(reference_counter_impl*) override {}
  _cloneable_list_t<uint16_t>* result() override { return nullptr; }
};

}  // namespace

// C linkage keeps the names unmangled and default visibility exports them, so that they can be
// looked up by name in the loaded module.
#define HB_EXPORT extern "C" __attribute__((visibility("default")))

// Both arguments are ignored: every kind of tokenizer asked for is the same one, handed over with
// its single reference.
HB_EXPORT cmn_tokenizer* create_tokenizer(int, int) {
  return new tokenizer;
}
HB_EXPORT cmn_address_dialog* create_address_dlg() {
  return new address_dialog;
}
HB_EXPORT cmn_port_dialog* create_port_dlg() {
  return new port_dialog;
}
HB_EXPORT cmn_protocol_dialog* create_proto_dlg() {
  return new protocol_dialog;
}
