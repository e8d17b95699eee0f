// The favorites dialogs: adding a favorite, a new folder, organizing and choosing a folder.
#include "dialogs/favorites_dialogs.h"

#include <commctrl.h>

#include "favorites/favorites_strings.h"

namespace {

// Runs the modal dialogs that edit favorites, three of them around a favorites_ctrl tree. The
// adding and organizing dialogs change a model of their own, read from an ini path, so the caller
// sees nothing of it until it takes model() after OK. The move dialog shows the organizing
// dialog's model and only hands back the chosen id; the new-folder dialog only hands back a name.
// Opening runs run_opening_steps first and then fills the controls; where buttons depend on the
// text or the caret, update() sets them at opening and again on each change.
constexpr int kAddToTemplate = 135, kNewFolderTemplate = 136, kOrganizeTemplate = 137,
              kMoveTemplate = 138;
constexpr int kAddName = 1000, kAddTree = 1016, kAddNewFolder = 1003;
constexpr int kNewFolderName = 1004;
// Control ids count per template, so a number can recur: 1003 is the new-folder button when adding
// but Rename when organizing. kTree serves both the organizing and the move dialog.
constexpr int kTree = 1002, kCreateFolder = 1001, kRename = 1003, kMoveTo = 1005, kDelete = 1006,
              kCaption = 1008, kDescription = 1009;

// Reads at most size characters: for 255 the buffer has 256 bytes, the last one for the
// terminating null. The resize to the returned count drops the unused tail and gives an empty
// string when nothing was read.
std::string item_text(HWND dialog, int id, int size) {
  std::string text(static_cast<size_t>(size) + 1, '\0');
  text.resize(static_cast<size_t>(GetDlgItemTextA(dialog, id, text.data(), size + 1)));
  return text;
}

void enable(HWND dialog, int id, bool on) {
  EnableWindow(GetDlgItem(dialog, id), on ? TRUE : FALSE);
}

// Attaches the tree, expands every item and selects the root.
void open_tree(favorites_ctrl& tree, HWND dialog, int id) {
  tree.attach(GetDlgItem(dialog, id), false);
  tree.reload();
  tree.expand_all();
  // The root is selected last, once the items exist. In an empty tree this handle is null, which
  // select() ignores.
  HTREEITEM root = reinterpret_cast<HTREEITEM>(
      SendMessageA(tree.window, TVM_GETNEXTITEM, TVGN_ROOT, 0));
  tree.select(root);
}

// A new folder under the caret, named in the New Favorites Folder dialog, shown and selected.
void add_named_folder(favorites_ctrl& tree, HWND dialog) {
  // The new item goes under the caret, and a link can't hold children.
  if (!tree.is_caret_folder()) return;
  favorites_new_folder_dlg name_dialog;
  if (name_dialog.run_modal(dialog) != IDOK) return;
  // The result is null when the item could not be inserted; expand_to and select both accept that.
  HTREEITEM added = tree.add_folder(name_dialog.name);
  tree.expand_to(added);
  tree.select(added);
}

}  // namespace

favorites_new_folder_dlg::favorites_new_folder_dlg()
    : dlg_impl(kNewFolderTemplate), name(favorites_string(favorites_string_id::new_folder)) {}

LRESULT favorites_new_folder_dlg::on_init_dialog() {
  run_opening_steps();
  SetDlgItemTextA(window, kNewFolderName, name.c_str());
  // Selects the whole proposed text, so that typing replaces it.
  SendDlgItemMessageA(window, kNewFolderName, EM_SETSEL, 0, -1);
  update();
  return 1;
}

// OK needs a nonempty name. Only the length counts, so a name of blanks passes.
void favorites_new_folder_dlg::update() {
  enable(window, IDOK, GetWindowTextLengthA(GetDlgItem(window, kNewFolderName)) > 0);
}

LRESULT favorites_new_folder_dlg::on_command(WPARAM wparam) {
  if (LOWORD(wparam) == kNewFolderName && HIWORD(wparam) == EN_CHANGE) {
    update();
    return 0;
  }
  return dlg_impl::on_command(wparam);
}

LRESULT favorites_new_folder_dlg::on_help(HELPINFO* info) {
  return show_dialog_help(window, info);
}

void favorites_new_folder_dlg::on_ok() {
  // The text is taken from the control before the base class handles OK; the caller reads it from
  // name after run_modal.
  name = item_text(window, kNewFolderName, 1023);
  dlg_impl::on_ok();
}

// The tree shows folders only, but its model still holds the links, so saving that model after OK
// keeps them.
favorites_add_to_dlg::favorites_add_to_dlg(std::string proposed_name, std::string link_path,
                                           std::string ini_path)
    : dlg_impl(kAddToTemplate),
      proposed_name_(std::move(proposed_name)),
      link_path_(std::move(link_path)) {
  tree_.set_ini_path(ini_path);
  tree_.set_folders_only(true);
}

LRESULT favorites_add_to_dlg::on_init_dialog() {
  run_opening_steps();
  open_tree(tree_, window, kAddTree);
  SetDlgItemTextA(window, kAddName, proposed_name_.c_str());
  SendDlgItemMessageA(window, kAddName, EM_SETSEL, 0, -1);
  update();
  return 1;
}

// A new folder needs a folder at the caret, while OK depends on the name alone.
void favorites_add_to_dlg::update() {
  enable(window, kAddNewFolder, tree_.is_caret_folder());
  enable(window, IDOK, GetWindowTextLengthA(GetDlgItem(window, kAddName)) > 0);
}

LRESULT favorites_add_to_dlg::on_command(WPARAM wparam) {
  if (LOWORD(wparam) == kAddName && HIWORD(wparam) == EN_CHANGE) {
    update();
    return 0;
  }
  if (LOWORD(wparam) == kAddNewFolder) {
    add_named_folder(tree_, window);
    return 0;
  }
  return dlg_impl::on_command(wparam);
}

LRESULT favorites_add_to_dlg::on_notify(int control_id, NMHDR* header) {
  // The control can send the ANSI or the wide form of the notification, depending on its format,
  // so both are accepted. The base class still gets the notification afterwards.
  if (control_id == kAddTree && (header->code == static_cast<UINT>(TVN_SELCHANGEDA) ||
                                 header->code == static_cast<UINT>(TVN_SELCHANGEDW)))
    update();
  return dlg_impl::on_notify(control_id, header);
}

LRESULT favorites_add_to_dlg::on_help(HELPINFO* info) {
  return show_dialog_help(window, info);
}

void favorites_add_to_dlg::on_ok() {
  // The link enters the dialog's model but not its tree, which leaves out items that aren't
  // folders. Without a folder at the caret the dialog closes with OK and adds nothing.
  if (tree_.is_caret_folder()) tree_.add_link(item_text(window, kAddName, 255), link_path_);
  dlg_impl::on_ok();
}

favorites_organize_dlg::favorites_organize_dlg(std::string ini_path)
    : dlg_impl(kOrganizeTemplate) {
  tree_.set_ini_path(ini_path);
}

// The caption uses the bold font while the dialog is open, so the font lives as long as the dialog
// object.
favorites_organize_dlg::~favorites_organize_dlg() {
  if (bold_) DeleteObject(bold_);
}

LRESULT favorites_organize_dlg::on_init_dialog() {
  run_opening_steps();
  open_tree(tree_, window, kTree);
  HWND caption = GetDlgItem(window, kCaption);
  LOGFONTA font{};
  auto current = reinterpret_cast<HFONT>(SendMessageA(caption, WM_GETFONT, 0, 0));
  // A caption that reports no font keeps its look: the bold one is made by copying the current
  // font and changing only its weight.
  if (current && GetObjectA(current, sizeof font, &font)) {
    font.lfWeight = FW_BOLD;
    bold_ = CreateFontIndirectA(&font);
    if (bold_) SendMessageA(caption, WM_SETFONT, reinterpret_cast<WPARAM>(bold_), FALSE);
  }
  update();
  return 1;
}

// The root may take new folders but can't be renamed, moved or deleted, hence the two separate
// conditions.
void favorites_organize_dlg::update() {
  const bool below_root = tree_.is_caret_below_root();
  enable(window, kCreateFolder, tree_.is_caret_folder());
  for (int id : {kRename, kMoveTo, kDelete}) enable(window, id, below_root);
  SetDlgItemTextA(window, kCaption, tree_.caret_caption().c_str());
  SetDlgItemTextA(window, kDescription, tree_.caret_description().c_str());
}

void favorites_organize_dlg::create_folder() {
  add_named_folder(tree_, window);
}

// Moves the caret's item to the folder picked in a second dialog. That dialog works on the same
// model, so the id it returns can be looked up here directly.
void favorites_organize_dlg::move_to_folder() {
  if (!tree_.is_caret_below_root()) return;
  favorites_move_dlg chooser(tree_.model());
  if (chooser.run_modal(window) != IDOK) return;
  // Taken before the move, which deletes the item's old tree entry and so changes the caret. The
  // favorite_item itself survives, since only its owner changes.
  favorite_item* moved = tree_.item_of(tree_.caret());
  if (!tree_.move_caret_to(chooser.chosen_id)) return;
  if (HTREEITEM destination = tree_.tree_item_by_id(chooser.chosen_id)) {
    tree_.expand_to(destination);
    // The move inserted the item anew, so tree_item now holds the new handle.
    tree_.select(moved->tree_item);
  }
}

LRESULT favorites_organize_dlg::on_command(WPARAM wparam) {
  switch (LOWORD(wparam)) {
    case kCreateFolder: create_folder(); return 0;
    case kRename: tree_.edit_caret_label(); return 0;
    case kMoveTo: move_to_folder(); return 0;
    case kDelete:
      if (tree_.is_caret_below_root()) tree_.delete_caret();
      return 0;
    default: return dlg_impl::on_command(wparam);
  }
}

LRESULT favorites_organize_dlg::on_notify(int control_id, NMHDR* header) {
  if (control_id == kTree && (header->code == static_cast<UINT>(TVN_SELCHANGEDA) ||
                              header->code == static_cast<UINT>(TVN_SELCHANGEDW)))
    update();
  return dlg_impl::on_notify(control_id, header);
}

LRESULT favorites_organize_dlg::on_help(HELPINFO* info) {
  return show_dialog_help(window, info);
}

// Sharing the model keeps the ids equal in both trees. A sharing tree doesn't store its handles in
// the items, so tree_item still refers to the organizing dialog's tree, as move_caret_to needs.
favorites_move_dlg::favorites_move_dlg(favorites_model* shared) : dlg_impl(kMoveTemplate) {
  tree_.share_model(shared);
  tree_.set_folders_only(true);
}

LRESULT favorites_move_dlg::on_init_dialog() {
  run_opening_steps();
  open_tree(tree_, window, kTree);
  return 1;
}

LRESULT favorites_move_dlg::on_help(HELPINFO* info) {
  return show_dialog_help(window, info);
}

void favorites_move_dlg::on_ok() {
  // An id is handed back rather than a handle, because this tree's handles mean nothing in the
  // other tree. It is empty without a caret.
  chosen_id = tree_.caret_id();
  dlg_impl::on_ok();
}
