// Reference-counted base of every COM object of the system. Derived classes
// answer QueryInterface, AddRef and Release by calling query_interface,
// add_ref and release, and name their interfaces in find_interface. A new
// object starts with the count 1.
#pragma once

#include <windows.h>

class com_unknown : public IUnknown {
 public:
  com_unknown() = default;
  com_unknown(const com_unknown&) = delete;
  com_unknown& operator=(const com_unknown&) = delete;
  virtual ~com_unknown() = default;

  // The object's pointer for an interface, or null. The base answers
  // IID_IUnknown.
  virtual IUnknown* find_interface(REFIID iid);
  virtual IUnknown* get_self();
  // Whether the object agrees to be aggregated by outer; the base refuses.
  virtual bool accept_outer(IUnknown* outer);

  HRESULT query_interface(REFIID iid, void** out);
  ULONG add_ref();
  // Deletes the object when the count reaches 0.
  ULONG release();

 private:
  LONG count_ = 1;
};

// Forwards the three IUnknown operations of a class derived from
// com_unknown (and of each interface it implements) to the base.
#define COM_UNKNOWN_FORWARD                                                                     \
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {                   \
    return com_unknown::query_interface(iid, out);                                              \
  }                                                                                             \
  ULONG STDMETHODCALLTYPE AddRef() override { return com_unknown::add_ref(); }                  \
  ULONG STDMETHODCALLTYPE Release() override { return com_unknown::release(); }
