// A snap-in's about object as the console shows it: its texts and images
// read once (the object is held while its images are shown), as lines for
// script mode and in the console's About box, a modal dialog. Used by
// hbconsole and its tests.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <mmc.h>
#include <windows.h>

namespace hb::host {

class snapin_about {
 public:
  // Creates the about object of the class; null when it cannot be made.
  static std::unique_ptr<snapin_about> create(REFCLSID about_class);
  ~snapin_about();
  snapin_about(const snapin_about&) = delete;
  snapin_about& operator=(const snapin_about&) = delete;

  // The texts and images as lines ("description: ...").
  std::vector<std::string> lines() const;

  std::string description, provider, version;
  // The snap-in's own images, which stay its own.
  HICON icon = nullptr;
  HBITMAP small_image = nullptr, small_open = nullptr, large_image = nullptr;
  COLORREF mask = 0;

 private:
  explicit snapin_about(ISnapinAbout* about) : about_(about) {}
  ISnapinAbout* about_;
};

// The About box of a snap-in (titled "About <name>"): its large image, its
// icon and its two small images (the mask colour shown as the dialog's
// face), the description, the provider, the version and an OK button.
// Modal over owner; returns how it was closed (IDOK, IDCANCEL). With a
// picture file the box writes its picture there once it is shown and
// closes itself: IDOK, or IDABORT when the picture could not be written.
constexpr int kAboutDescription = 101, kAboutProvider = 102, kAboutVersion = 103;
constexpr int kAboutLarge = 110, kAboutIcon = 111, kAboutSmall = 112, kAboutSmallOpen = 113;
INT_PTR show_about_box(HWND owner, const std::string& snapin_name, const snapin_about& about,
                       const std::string& picture_file = {});

}  // namespace hb::host
