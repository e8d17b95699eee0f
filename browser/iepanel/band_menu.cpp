// The band's information for the browser and its context menu.
#include <string>

#include "ie_harbelt_plugin.h"
#include "module_state.h"
#include "pane_bar_wnd.h"

namespace {

constexpr UINT kMenuTextId = 165;

// A string of the module, read through a buffer that grows while it fills.
std::string load_text(UINT id) {
  std::string text(256, '\0');
  for (;;) {
    const int length = LoadStringA(bar_instance(), id, text.data(), static_cast<int>(text.size()));
    if (length <= 0) return {};
    if (static_cast<size_t>(length) < text.size() - 1) {
      text.resize(static_cast<size_t>(length));
      return text;
    }
    text.resize(text.size() + 256);
  }
}

}  // namespace

HRESULT STDMETHODCALLTYPE ie_harbelt_plugin::GetBandInfo(DWORD, DWORD, DESKBANDINFO* info) {
  log_context::operation op(trace_, "GetBandInfo");
  if (!info) return E_INVALIDARG;
  trace_.trace("GetBandInfo called", nullptr, true);
  const DWORD mask = info->dwMask;
  if (mask & DBIM_MINSIZE) info->ptMinSize = {-1, -1};
  if (mask & DBIM_MAXSIZE) info->ptMaxSize = {bar_width(), -1};
  if (mask & DBIM_INTEGRAL) info->ptIntegral = {1, 1};
  if (mask & DBIM_ACTUAL) {
    RECT r{};
    if (dialog_->window) GetWindowRect(dialog_->window, &r);
    info->ptActual = {r.right - r.left, r.bottom - r.top};
  }
  if (mask & DBIM_TITLE) {
    const int chars = MultiByteToWideChar(CP_ACP, 0, band_name(), -1, info->wszTitle, 256);
    if (chars <= 0) info->wszTitle[0] = 0;
    info->wszTitle[255] = 0;
  }
  if (mask & DBIM_MODEFLAGS) info->dwModeFlags = DBIMF_VARIABLEHEIGHT;
  if (mask & DBIM_BKCOLOR) info->crBkgnd = GetSysColor(COLOR_WINDOW);
  return S_OK;
}

HRESULT STDMETHODCALLTYPE ie_harbelt_plugin::QueryContextMenu(HMENU menu, UINT, UINT first,
                                                              UINT last, UINT) {
  log_context::operation op(trace_, "QueryContextMenu");
  if (!menu || first == last) return E_INVALIDARG;
  const std::string text = load_text(kMenuTextId);
  trace_.trace("Menu append", nullptr, AppendMenuA(menu, MF_STRING, first, text.c_str()) != FALSE);
  trace_.trace("Menu append", nullptr, AppendMenuA(menu, MF_SEPARATOR, 0, nullptr) != FALSE);
  return MAKE_HRESULT(SEVERITY_SUCCESS, 0, 1);
}

HRESULT STDMETHODCALLTYPE ie_harbelt_plugin::InvokeCommand(CMINVOKECOMMANDINFO* info) {
  log_context::operation op(trace_, "InvokeCommand");
  if (!info) return E_INVALIDARG;
  if (!IS_INTRESOURCE(info->lpVerb) || LOWORD(reinterpret_cast<ULONG_PTR>(info->lpVerb)) != 0)
    return E_FAIL;
  trace_.trace("Property adjust wnd shown", nullptr, true);
  dialog_->show_options();
  return S_OK;
}
