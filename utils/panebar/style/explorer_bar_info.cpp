// The style object's life: the process-wide pointer, defaults and built-in arrows.
#include "style/explorer_bar_info.h"

#include "plugin_fw/util/alpha_icon.h"
#include "style/panebar_icons.h"

namespace {

// Holds the process-wide style pointer and the module that supplies the built-in arrow icons. The
// registration base is built before the style records and destroyed after them, so the pointer is
// already set while they are constructed. The module has to be set before load_default_icons looks
// up its arrows there.
HINSTANCE resources = nullptr;

}  // namespace

HINSTANCE panebar_resources() {
  return resources;
}
void set_panebar_resources(HINSTANCE instance) {
  resources = instance;
}

ExplorerBarInfo* ExplorerBarInfo::current = nullptr;

explorer_bar_registration::explorer_bar_registration(ExplorerBarInfo* style) : style_(style) {
  ExplorerBarInfo::current = style;
}

explorer_bar_registration::~explorer_bar_registration() {
  // With two styles, A then B, destroying A leaves current at B; only the registered object clears
  // it.
  if (ExplorerBarInfo::current == style_) ExplorerBarInfo::current = nullptr;
}

ExplorerBarInfo::ExplorerBarInfo() : explorer_bar_registration(this) {}

// The records release their images and child lists as they are destroyed,
// the captions' first, then the bar's backdrop and list images.
ExplorerBarInfo::~ExplorerBarInfo() = default;

void ExplorerBarInfo::reset_defaults() {
  bar_style.set_defaults();
  body_style.set_defaults();
  header_style.set_defaults();
  task_style.set_defaults();
  load_default_icons();
}

void ExplorerBarInfo::load_default_icons() {
  struct arrow {
    // A reference, so the loop fills the images inside header_style itself.
    panebar_image& image;
    int id;
  };
  auto& h = header_style;
  const arrow arrows[] = {
      {h.main_arrow_collapsed, IDI_PANEBAR_MAIN_ARROW_COLLAPSED},
      {h.main_arrow_collapsed_hot, IDI_PANEBAR_MAIN_ARROW_COLLAPSED_HOT},
      {h.main_arrow_expanded, IDI_PANEBAR_MAIN_ARROW_EXPANDED},
      {h.main_arrow_expanded_hot, IDI_PANEBAR_MAIN_ARROW_EXPANDED_HOT},
      {h.arrow_collapsed, IDI_PANEBAR_ARROW_COLLAPSED},
      {h.arrow_collapsed_hot, IDI_PANEBAR_ARROW_COLLAPSED_HOT},
      {h.arrow_expanded, IDI_PANEBAR_ARROW_EXPANDED},
      {h.arrow_expanded_hot, IDI_PANEBAR_ARROW_EXPANDED_HOT},
  };
  for (const arrow& a : arrows) {
    // Released before loading, because a failed load skips set_from_icon and would otherwise leave
    // the old picture.
    a.image.release_image();
    HICON icon = load_alpha_icon(resources, MAKEINTRESOURCEA(a.id), 21, 23);
    if (!icon) continue;
    a.image.set_from_icon(icon);
    // set_from_icon leaves the icon with its caller, so it is destroyed here.
    DestroyIcon(icon);
  }
}
