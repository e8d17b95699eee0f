// The frame's favorites tree: attached at frame creation, read from the file with its expand states.
#include "favorites/favorites_ctrl.h"
#include "frame/main_frame.h"

void main_frame::attach_favorites() {
  favorites_ctrl_ = std::make_unique<favorites_ctrl>();
  favorites_ctrl_->set_owner(this);
  favorites_ctrl_->attach(favorites_, false);
  favorites_ctrl_->reload();
  if (favorite_item* root = favorites_ctrl_->model()->root())
    favorites_ctrl_->select(root->tree_item);
  favorites_ctrl_->apply_expand_states();
}
