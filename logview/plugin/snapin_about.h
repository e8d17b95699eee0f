// The snap-in's about object (class "Harbelt.LogSnapInAbout"): the texts,
// icon and folder pictures the management console shows for hb_log. Made
// by the module's class factory (create_snapin_about).
#pragma once

#include <windows.h>

#include <mmc.h>

#include "base/com_unknown.h"

class snapin_about : public com_unknown, public ISnapinAbout {
 public:
  // Loads the pictures from the module; each stays null without it.
  snapin_about();
  ~snapin_about() override;
  COM_UNKNOWN_FORWARD
  IUnknown* find_interface(REFIID iid) override;

  // Task-memory texts that the caller frees.
  HRESULT STDMETHODCALLTYPE GetSnapinDescription(LPOLESTR* description) override;
  HRESULT STDMETHODCALLTYPE GetProvider(LPOLESTR* name) override;
  HRESULT STDMETHODCALLTYPE GetSnapinVersion(LPOLESTR* version) override;
  // The pictures stay the object's own: the console copies what it keeps.
  HRESULT STDMETHODCALLTYPE GetSnapinImage(HICON* icon) override;
  HRESULT STDMETHODCALLTYPE GetStaticFolderImage(HBITMAP* small_image, HBITMAP* small_open,
                                                 HBITMAP* large_image, COLORREF* mask) override;

 private:
  HBITMAP small_image_ = nullptr;  // 16 by 16
  HBITMAP large_image_ = nullptr;  // 32 by 32
  HBITMAP small_open_ = nullptr;   // 16 by 16
  HICON icon_ = nullptr;
};

com_unknown* create_snapin_about();
