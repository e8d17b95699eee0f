// The file dialogs: a dialog of our own with the folder shown, its entries
// in a list (folders first, then the files the chosen filter matches), a
// name field and the filters. An Explorer-style hook gets a child dialog of
// its own, WM_INITDIALOG with the OPENFILENAMEA and the CDN_ notifications.
#include <dirent.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "dialog/dialog_internal.h"
#include "win/resources.h"

namespace hb::dlg {
namespace {

// The offset the pre-Windows 2000 record ends at (before pvReserved).
constexpr DWORD kOldRecordSize = static_cast<DWORD>(offsetof(OPENFILENAMEA, pvReserved));
constexpr char kParentEntry[] = "[..]";

DWORD& last_error() {
  thread_local DWORD e = 0;
  return e;
}

struct filter {
  std::string description;
  std::vector<std::string> patterns;
};

std::vector<filter> parse_filters(LPCSTR spec) {
  std::vector<filter> out;
  if (!spec) return out;
  for (const char* p = spec; *p;) {
    filter f;
    f.description = p;
    p += std::strlen(p) + 1;
    std::string patterns = p;
    p += patterns.size() + (*p || patterns.size() ? 1 : 0);
    size_t start = 0;
    while (start <= patterns.size()) {
      size_t semi = patterns.find(';', start);
      std::string one = patterns.substr(start, semi == std::string::npos ? std::string::npos : semi - start);
      while (!one.empty() && one.front() == ' ') one.erase(0, 1);
      if (!one.empty()) f.patterns.push_back(one);
      if (semi == std::string::npos) break;
      start = semi + 1;
    }
    out.push_back(std::move(f));
    if (patterns.empty()) break;
  }
  return out;
}

bool matches(const std::vector<std::string>& patterns, const std::string& name) {
  if (patterns.empty()) return true;
  for (const auto& p : patterns) {
    if (p == "*.*" || p == "*") return true;
    if (fnmatch(p.c_str(), name.c_str(), FNM_CASEFOLD) == 0) return true;
  }
  return false;
}

bool is_dir(const std::string& path) {
  struct stat st{};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}
bool exists(const std::string& path) {
  struct stat st{};
  return ::stat(path.c_str(), &st) == 0;
}

size_t last_separator(const std::string& s) { return s.find_last_of("/\\"); }

std::string join(const std::string& folder, const std::string& name) {
  if (!name.empty() && name[0] == '/') return name;
  if (folder.empty() || folder.back() == '/') return folder + name;
  return folder + "/" + name;
}

std::string parent_of(const std::string& folder) {
  size_t s = folder.find_last_of('/');
  if (s == std::string::npos || s == 0) return "/";
  return folder.substr(0, s);
}

struct session {
  OPENFILENAMEA* ofn = nullptr;
  bool save = false;
  std::string folder;
  std::vector<filter> filters;
  int filter_index = 0;
  HWND hook = nullptr;
  std::string chosen;
};

LRESULT send_cdn(HWND dlg, session* s, UINT code, const char* file = nullptr) {
  if (!s->hook) return 0;
  OFNOTIFYA n{};
  n.hdr.hwndFrom = dlg;
  n.hdr.idFrom = 0;
  n.hdr.code = code;
  n.lpOFN = s->ofn;
  n.pszFile = const_cast<LPSTR>(file);
  return SendMessageA(s->hook, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&n));
}

void fill_list(HWND dlg, session* s) {
  HWND list = GetDlgItem(dlg, HB_FILEDLG_LIST);
  SendMessageA(list, LB_RESETCONTENT, 0, 0);
  SetDlgItemTextA(dlg, HB_FILEDLG_FOLDER, s->folder.c_str());
  std::vector<std::string> dirs, files;
  if (DIR* d = ::opendir(s->folder.c_str())) {
    while (dirent* e = ::readdir(d)) {
      std::string name = e->d_name;
      if (name == "." || name == ".." || name[0] == '.') continue;
      if (is_dir(join(s->folder, name))) dirs.push_back(name);
      else if (s->filters.empty() || matches(s->filters[static_cast<size_t>(s->filter_index)].patterns, name))
        files.push_back(name);
    }
    ::closedir(d);
  }
  auto nocase = [](const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) < 0; };
  std::sort(dirs.begin(), dirs.end(), nocase);
  std::sort(files.begin(), files.end(), nocase);
  if (s->folder != "/") SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(kParentEntry));
  for (const auto& d : dirs) SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(("[" + d + "]").c_str()));
  for (const auto& f : files) SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(f.c_str()));
}

void change_folder(HWND dlg, session* s, const std::string& folder) {
  s->folder = folder;
  fill_list(dlg, s);
  send_cdn(dlg, s, CDN_FOLDERCHANGE);
}

// "[name]" entries are folders.
bool entry_folder(const std::string& entry, std::string* name) {
  if (entry.size() < 2 || entry.front() != '[' || entry.back() != ']') return false;
  *name = entry.substr(1, entry.size() - 2);
  return true;
}

std::string list_entry(HWND dlg, int i) {
  char buf[1024] = {};
  SendDlgItemMessageA(dlg, HB_FILEDLG_LIST, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(buf));
  return buf;
}

int ask(HWND dlg, session* s, const std::string& text, UINT type) {
  const char* caption = s->ofn->lpstrTitle ? s->ofn->lpstrTitle : (s->save ? "Save As" : "Open");
  return MessageBoxA(dlg, text.c_str(), caption, type);
}

// The path is good: the record takes it, or false when it does not fit.
bool store_result(session* s, const std::string& path) {
  OPENFILENAMEA* o = s->ofn;
  if (!o->lpstrFile || o->nMaxFile < path.size() + 1) {
    last_error() = FNERR_BUFFERTOOSMALL;
    if (o->lpstrFile && o->nMaxFile >= 2) {
      auto need = static_cast<WORD>(std::min<size_t>(path.size() + 1, 0xFFFF));
      std::memcpy(o->lpstrFile, &need, sizeof need);
    }
    return false;
  }
  std::memcpy(o->lpstrFile, path.c_str(), path.size() + 1);
  size_t sep = last_separator(path);
  size_t name_at = sep == std::string::npos ? 0 : sep + 1;
  o->nFileOffset = static_cast<WORD>(name_at);
  size_t dot = path.find_last_of('.');
  o->nFileExtension = static_cast<WORD>(dot != std::string::npos && dot > name_at ? dot + 1 : path.size());
  if (o->lpstrFileTitle && o->nMaxFileTitle) {
    std::string title = path.substr(name_at);
    size_t n = std::min<size_t>(title.size(), o->nMaxFileTitle - 1);
    std::memcpy(o->lpstrFileTitle, title.data(), n);
    o->lpstrFileTitle[n] = 0;
  }
  o->nFilterIndex = static_cast<DWORD>(s->filter_index + 1);
  std::string ext = dot != std::string::npos && dot > name_at ? path.substr(dot + 1) : std::string();
  if (o->lpstrDefExt && strcasecmp(ext.c_str(), o->lpstrDefExt) != 0) o->Flags |= OFN_EXTENSIONDIFFERENT;
  else o->Flags &= ~static_cast<DWORD>(OFN_EXTENSIONDIFFERENT);
  return true;
}

void on_ok(HWND dlg, session* s) {
  char buf[1024] = {};
  GetDlgItemTextA(dlg, HB_FILEDLG_NAME, buf, sizeof buf);
  std::string name = buf;
  for (char& c : name)
    if (c == '\\') c = '/';
  if (name.empty()) {
    int sel = static_cast<int>(SendDlgItemMessageA(dlg, HB_FILEDLG_LIST, LB_GETCURSEL, 0, 0));
    if (sel < 0) return;
    std::string entry = list_entry(dlg, sel), folder;
    if (entry == kParentEntry) change_folder(dlg, s, parent_of(s->folder));
    else if (entry_folder(entry, &folder)) change_folder(dlg, s, join(s->folder, folder));
    return;
  }
  std::string path = join(s->folder, name);
  if (name == ".." || is_dir(path)) {
    change_folder(dlg, s, name == ".." ? parent_of(s->folder) : path);
    SetDlgItemTextA(dlg, HB_FILEDLG_NAME, "");
    return;
  }
  if (name.find_first_of("*?") != std::string::npos) {
    // A pattern typed in the name field filters the list.
    filter f{name, {name}};
    s->filters.insert(s->filters.begin() + s->filter_index, f);
    fill_list(dlg, s);
    s->filters.erase(s->filters.begin() + s->filter_index);
    return;
  }
  OPENFILENAMEA* o = s->ofn;
  size_t sep = last_separator(path);
  std::string leaf = sep == std::string::npos ? path : path.substr(sep + 1);
  if (leaf.find('.') == std::string::npos && o->lpstrDefExt && *o->lpstrDefExt) path += std::string(".") + o->lpstrDefExt;
  std::string folder = sep == std::string::npos ? s->folder : (sep == 0 ? "/" : path.substr(0, sep));
  if ((o->Flags & (OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST)) && !is_dir(folder)) {
    ask(dlg, s, path + "\nPath does not exist.\nCheck the path and try again.", MB_OK | MB_ICONWARNING);
    return;
  }
  bool there = exists(path);
  if (!s->save && (o->Flags & OFN_FILEMUSTEXIST) && !there) {
    ask(dlg, s, path + "\nFile not found.\nCheck the file name and try again.", MB_OK | MB_ICONWARNING);
    return;
  }
  if (!s->save && (o->Flags & OFN_CREATEPROMPT) && !there &&
      ask(dlg, s, path + " does not exist.\nDo you want to create it?", MB_YESNO | MB_ICONQUESTION) != IDYES)
    return;
  if (s->save && (o->Flags & OFN_OVERWRITEPROMPT) && there &&
      ask(dlg, s, path + " already exists.\nDo you want to replace it?", MB_YESNO | MB_ICONWARNING) != IDYES)
    return;
  // The hook sees the name in the record and may refuse it.
  std::string before = o->lpstrFile && o->nMaxFile ? std::string(o->lpstrFile) : std::string();
  if (!store_result(s, path)) {
    EndDialog(dlg, IDABORT);
    return;
  }
  if (send_cdn(dlg, s, CDN_FILEOK, o->lpstrFile)) {
    if (o->lpstrFile) std::snprintf(o->lpstrFile, o->nMaxFile, "%s", before.c_str());
    return;
  }
  s->chosen = path;
  EndDialog(dlg, IDOK);
}

void layout(HWND dlg, session* s) {
  HINSTANCE inst = nullptr;
  HFONT font = reinterpret_cast<HFONT>(SendMessageA(dlg, WM_GETFONT, 0, 0));
  struct ctl {
    const char* cls;
    const char* text;
    DWORD style;
    int id, x, y, w, h;
  };
  const DWORD ws = WS_CHILD | WS_VISIBLE;
  const ctl ctls[] = {
      {WC_STATICA, "Look &in:", ws | SS_LEFT, -1, 8, 10, 70, 16},
      {WC_STATICA, "", ws | SS_LEFT | SS_PATHELLIPSIS | SS_NOPREFIX, HB_FILEDLG_FOLDER, 80, 10, 340, 16},
      {WC_LISTBOXA, "", ws | WS_BORDER | WS_VSCROLL | WS_TABSTOP | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT,
       HB_FILEDLG_LIST, 8, 32, 412, 180},
      {WC_STATICA, "File &name:", ws | SS_LEFT, -1, 8, 224, 80, 16},
      {WC_EDITA, "", ws | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, HB_FILEDLG_NAME, 96, 220, 230, 22},
      {WC_STATICA, "Files of &type:", ws | SS_LEFT, -1, 8, 254, 86, 16},
      {WC_COMBOBOXA, "", ws | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST | CBS_HASSTRINGS, HB_FILEDLG_TYPES, 96, 250,
       230, 120},
      {WC_BUTTONA, s->save ? "&Save" : "&Open", ws | WS_TABSTOP | BS_DEFPUSHBUTTON | WS_GROUP, IDOK, 340, 219, 80, 24},
      {WC_BUTTONA, "Cancel", ws | WS_TABSTOP, IDCANCEL, 340, 249, 80, 24},
  };
  for (const auto& c : ctls) {
    HWND h = CreateWindowExA(0, c.cls, c.text, c.style, c.x, c.y, c.w, c.h, dlg,
                             reinterpret_cast<HMENU>(static_cast<intptr_t>(c.id)), inst, nullptr);
    place_last(h);
    SendMessageA(h, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  }
  if (s->ofn->Flags & OFN_SHOWHELP) {
    HWND h = CreateWindowExA(0, WC_BUTTONA, "&Help", ws | WS_TABSTOP, 340, 279, 80, 24, dlg,
                             reinterpret_cast<HMENU>(IDHELP), inst, nullptr);
    place_last(h);
    SendMessageA(h, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  }
  SendMessageA(dlg, DM_SETDEFID, IDOK, 0);
  HWND types = GetDlgItem(dlg, HB_FILEDLG_TYPES);
  for (const auto& f : s->filters) SendMessageA(types, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(f.description.c_str()));
  SendMessageA(types, CB_SETCURSEL, static_cast<WPARAM>(s->filter_index), 0);
}

INT_PTR CALLBACK file_proc(HWND dlg, UINT msg, WPARAM wparam, LPARAM lparam) {
  auto* s = reinterpret_cast<session*>(GetWindowLongPtrA(dlg, DWLP_USER));
  switch (msg) {
    case WM_INITDIALOG: {
      s = reinterpret_cast<session*>(lparam);
      SetWindowLongPtrA(dlg, DWLP_USER, lparam);
      layout(dlg, s);
      OPENFILENAMEA* o = s->ofn;
      if (o->lpstrFile && *o->lpstrFile) {
        std::string given = o->lpstrFile;
        size_t sep = last_separator(given);
        SetDlgItemTextA(dlg, HB_FILEDLG_NAME, sep == std::string::npos ? given.c_str() : given.c_str() + sep + 1);
      }
      if ((o->Flags & OFN_ENABLEHOOK) && o->lpfnHook) {
        dialog_template t;
        t.style = WS_CHILD | WS_VISIBLE | DS_CONTROL | DS_3DLOOK;
        HINSTANCE inst = o->hInstance;
        const void* custom = nullptr;
        if ((o->Flags & OFN_ENABLETEMPLATE) && o->lpTemplateName) {
          if (HRSRC r = FindResourceA(inst, o->lpTemplateName, RT_DIALOG))
            if (HGLOBAL g = LoadResource(inst, r)) custom = LockResource(g);
        }
        if (custom) parse_template(custom, &t);
        t.style = (t.style | WS_CHILD | WS_VISIBLE | DS_CONTROL) & ~(WS_POPUP | WS_CAPTION);
        s->hook = create_from_template(inst, t, dlg, reinterpret_cast<DLGPROC>(o->lpfnHook),
                                       reinterpret_cast<LPARAM>(o), false);
        if (s->hook) {
          RECT r;
          GetClientRect(dlg, &r);
          SetWindowPos(s->hook, HWND_BOTTOM, 0, r.bottom, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
        }
      }
      fill_list(dlg, s);
      send_cdn(dlg, s, CDN_INITDONE);
      send_cdn(dlg, s, CDN_FOLDERCHANGE);
      SetFocus(GetDlgItem(dlg, HB_FILEDLG_NAME));
      SendDlgItemMessageA(dlg, HB_FILEDLG_NAME, EM_SETSEL, 0, -1);
      return FALSE;
    }
    case WM_COMMAND: {
      if (!s) return FALSE;
      int id = LOWORD(wparam), code = HIWORD(wparam);
      if (id == IDOK && code == BN_CLICKED) {
        on_ok(dlg, s);
        return TRUE;
      }
      if (id == IDCANCEL && code == BN_CLICKED) {
        EndDialog(dlg, IDCANCEL);
        return TRUE;
      }
      if (id == IDHELP && code == BN_CLICKED) {
        send_cdn(dlg, s, CDN_HELP);
        return TRUE;
      }
      if (id == HB_FILEDLG_TYPES && code == CBN_SELCHANGE) {
        int i = static_cast<int>(SendDlgItemMessageA(dlg, HB_FILEDLG_TYPES, CB_GETCURSEL, 0, 0));
        if (i >= 0) s->filter_index = i;
        fill_list(dlg, s);
        send_cdn(dlg, s, CDN_TYPECHANGE);
        return TRUE;
      }
      if (id == HB_FILEDLG_LIST && (code == LBN_SELCHANGE || code == LBN_DBLCLK)) {
        int sel = static_cast<int>(SendDlgItemMessageA(dlg, HB_FILEDLG_LIST, LB_GETCURSEL, 0, 0));
        if (sel < 0) return TRUE;
        std::string entry = list_entry(dlg, sel), folder;
        bool is_folder = entry == kParentEntry || entry_folder(entry, &folder);
        if (code == LBN_SELCHANGE) {
          if (!is_folder) {
            SetDlgItemTextA(dlg, HB_FILEDLG_NAME, entry.c_str());
            send_cdn(dlg, s, CDN_SELCHANGE);
          }
        } else if (is_folder) {
          change_folder(dlg, s, entry == kParentEntry ? parent_of(s->folder) : join(s->folder, folder));
        } else {
          on_ok(dlg, s);
        }
        return TRUE;
      }
      return FALSE;
    }
  }
  return FALSE;
}

BOOL run_file_dialog(OPENFILENAMEA* ofn, bool save) {
  last_error() = 0;
  if (!ofn || (ofn->lStructSize != sizeof(OPENFILENAMEA) && ofn->lStructSize != kOldRecordSize)) {
    last_error() = CDERR_STRUCTSIZE;
    return FALSE;
  }
  session s;
  s.ofn = ofn;
  s.save = save;
  s.filters = parse_filters(ofn->lpstrFilter);
  if (ofn->nFilterIndex > 0 && ofn->nFilterIndex <= s.filters.size()) s.filter_index = static_cast<int>(ofn->nFilterIndex) - 1;
  std::string given = ofn->lpstrFile ? ofn->lpstrFile : "";
  for (char& c : given)
    if (c == '\\') c = '/';
  size_t sep = given.find_last_of('/');
  if (ofn->lpstrInitialDir && is_dir(ofn->lpstrInitialDir)) s.folder = ofn->lpstrInitialDir;
  else if (sep != std::string::npos && is_dir(sep == 0 ? "/" : given.substr(0, sep)))
    s.folder = sep == 0 ? "/" : given.substr(0, sep);
  if (s.folder.empty()) {
    char cwd[4096];
    s.folder = ::getcwd(cwd, sizeof cwd) ? cwd : "/";
  }
  if (s.folder.size() > 1 && s.folder.back() == '/') s.folder.pop_back();

  dialog_template t;
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | WS_VISIBLE;
  t.title = ofn->lpstrTitle ? ofn->lpstrTitle : (save ? "Save As" : "Open");
  HWND owner = ofn->hwndOwner;
  HWND top_owner = owner ? GetAncestor(owner, GA_ROOT) : nullptr;
  bool disabled_owner = top_owner && IsWindowEnabled(top_owner);
  if (disabled_owner) EnableWindow(top_owner, FALSE);
  HWND dlg = create_from_template(nullptr, t, owner, file_proc, reinterpret_cast<LPARAM>(&s), true);
  if (!dlg) {
    if (disabled_owner) EnableWindow(top_owner, TRUE);
    last_error() = CDERR_DIALOGFAILURE;
    return FALSE;
  }
  // Room for the controls (and a hook's child dialog below them).
  RECT hook{0, 0, 0, 0};
  if (s.hook) GetWindowRect(s.hook, &hook);
  RECT wr{0, 0, 430, 290 + ((ofn->Flags & OFN_SHOWHELP) ? 30 : 0) + (hook.bottom - hook.top)};
  AdjustWindowRectEx(&wr, static_cast<DWORD>(GetWindowLongA(dlg, GWL_STYLE)), FALSE,
                     static_cast<DWORD>(GetWindowLongA(dlg, GWL_EXSTYLE)));
  const POINT at = on_work_area(80, 60, wr.right - wr.left, wr.bottom - wr.top);
  SetWindowPos(dlg, nullptr, at.x, at.y, wr.right - wr.left, wr.bottom - wr.top, SWP_NOZORDER | SWP_NOACTIVATE);
  if (s.hook) SetWindowPos(s.hook, nullptr, 0, 290 + ((ofn->Flags & OFN_SHOWHELP) ? 30 : 0), 0, 0,
                           SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  INT_PTR r = run_modal(dlg, disabled_owner ? top_owner : nullptr);
  return r == IDOK ? TRUE : FALSE;
}

}  // namespace
}  // namespace hb::dlg

BOOL GetOpenFileNameA(LPOPENFILENAMEA ofn) { return hb::dlg::run_file_dialog(ofn, false); }
BOOL GetSaveFileNameA(LPOPENFILENAMEA ofn) { return hb::dlg::run_file_dialog(ofn, true); }
DWORD CommDlgExtendedError(void) { return hb::dlg::last_error(); }
