// The container side of an in-place OLE control: a client site with its
// in-place site, frame and document window over one window of the host, and
// the host that creates, activates, sizes and closes the control. Used by the
// console stand-in for its result pane and by tests that host a control in
// process.
#pragma once

#include <string>
#include <vector>

#include <windows.h>

namespace hb::host {

class container_site;

// Hosts one control at a time inside `pane` (a child window of the host).
class control_host {
 public:
  explicit control_host(HWND pane, HWND frame);
  control_host(const control_host&) = delete;
  control_host& operator=(const control_host&) = delete;
  ~control_host();

  // Creates the control of a registered class and hosts it.
  HRESULT create(REFCLSID clsid);
  // Hosts a control made elsewhere (takes a reference of its own).
  HRESULT attach(IUnknown* control);
  // Gives the control its client site and activates it in place over the
  // pane's client area.
  HRESULT activate();
  // The pane changed size: the site's position rectangle follows it and the
  // control is told its new extent (content aspect, HIMETRIC).
  HRESULT resize();
  // Closes and releases the control; the pane stays.
  void close();

  IUnknown* control() const { return control_; }
  HWND pane() const { return pane_; }
  // What the control asked of the site, in order ("OnShowWindow 0", ...).
  const std::vector<std::string>& site_calls() const;

 private:
  HWND pane_;
  container_site* site_ = nullptr;
  IUnknown* control_ = nullptr;
  IOleObject* object_ = nullptr;
};

// Pixels of the layer's screen (96 to the inch) as HIMETRIC (0.01 mm).
LONG pixels_to_himetric(int pixels);

}  // namespace hb::host
