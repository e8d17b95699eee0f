// ExplorerBarInfo: the process's side bar style, four records with their
// built-in look. The drawing code and the style reader use it through
// ExplorerBarInfo::current.
#pragma once

#include "style/style_records.h"

class ExplorerBarInfo;

// Sets the process-wide style before the records are built, and clears it
// once they are gone.
class explorer_bar_registration {
 protected:
  explicit explorer_bar_registration(ExplorerBarInfo* style);
  ~explorer_bar_registration();

 private:
  ExplorerBarInfo* style_;
};

class ExplorerBarInfo : private explorer_bar_registration {
 public:
  ::bar_style bar_style;
  ::task_style task_style;
  ::body_style body_style;
  ::header_style header_style;

  // The process's style object: set by the constructor, cleared by the
  // destructor of that object.
  static ExplorerBarInfo* current;

  ExplorerBarInfo();
  ExplorerBarInfo(const ExplorerBarInfo&) = delete;
  ExplorerBarInfo& operator=(const ExplorerBarInfo&) = delete;
  virtual ~ExplorerBarInfo();

  // Every record's default routine again (bar, body, header, task), then
  // the built-in arrows.
  void reset_defaults();
  // The eight arrow images from the icons of the resource module
  // (panebar_resources); an icon that cannot be loaded leaves its image empty.
  void load_default_icons();
};

// The module whose icon resources are the side bar's own (the library sets
// it at attach; tests set their own program).
HINSTANCE panebar_resources();
void set_panebar_resources(HINSTANCE instance);
