// wait_resolve_dlg: the host-name look-up on a thread of its own, its result
// copied into state shared with the dialog before the dialog is told.
#include "address/wait_resolve_dlg.h"

#include <winsock.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "address/address_dlg.h"
#include "base/made_at_first_use.h"
#include "module/ctrls_module.h"
#include "res/resource_ids.h"

struct lookup_state {
  std::string name;
  std::atomic<bool> cancelled{false};
  std::atomic<HWND> dialog{nullptr};
  std::mutex mutex;
  int error = 0;
  std::vector<octets> addresses;
};

namespace {

constexpr UINT kLookupDone = 1200;
constexpr UINT kSendTimeoutMs = 1000;

constexpr struct {
  int error;
  UINT text;
} kErrorTexts[] = {
    {10004, IDS_WSA_CANCELLED}, {10014, IDS_WSA_FAULT},       {10036, IDS_WSA_IN_PROGRESS},
    {10050, IDS_WSA_NET_DOWN},  {10093, IDS_WSA_NOT_STARTED}, {11001, IDS_WSA_HOST_NOT_FOUND},
    {11002, IDS_WSA_TRY_AGAIN}, {11003, IDS_WSA_NO_RECOVERY}, {11004, IDS_WSA_NO_DATA},
};

UINT text_of_error(int error) {
  for (const auto& entry : kErrorTexts)
    if (entry.error == error) return entry.text;
  return IDS_WSA_UNKNOWN;
}

// The look-up threads not yet known to have ended; the list goes once
// they are joined as the module is detached.
struct lookup_threads {
  std::mutex mutex;
  std::vector<HANDLE> running;
};
made_at_first_use<lookup_threads> lookup_list;

lookup_threads& threads() { return lookup_list.get(); }

// Runs on the thread: everything found is in the shared state before the
// dialog hears of it, so the dialog never reads the look-up's own record.
void look_up(const std::shared_ptr<lookup_state>& state) {
  WSADATA data{};
  const int started = WSAStartup(MAKEWORD(1, 1), &data);
  int error = started;
  std::vector<octets> found;
  if (started == 0) {
    const hostent* host = gethostbyname(state->name.c_str());
    error = host ? 0 : WSAGetLastError();
    if (host && host->h_length == 4)
      for (char** at = host->h_addr_list; at && *at; ++at)
        found.push_back(octets{static_cast<BYTE>((*at)[0]), static_cast<BYTE>((*at)[1]),
                               static_cast<BYTE>((*at)[2]), static_cast<BYTE>((*at)[3])});
    if (host && found.empty()) error = WSANO_DATA;
  }
  {
    std::lock_guard<std::mutex> lock(state->mutex);
    state->error = error;
    state->addresses = std::move(found);
  }
  if (!state->cancelled) {
    DWORD_PTR answer = 0;
    SendMessageTimeoutA(state->dialog, kLookupDone, static_cast<WPARAM>(error), 0, SMTO_ABORTIFHUNG, kSendTimeoutMs,
                        &answer);
  }
  if (started == 0) WSACleanup();
}

DWORD WINAPI run_lookup(LPVOID parameter) {
  std::unique_ptr<std::shared_ptr<lookup_state>> state(static_cast<std::shared_ptr<lookup_state>*>(parameter));
  look_up(*state);
  return 0;
}

// The platform's threads end without being joined; their handles, closed
// once they have ended, say when the module's code is no longer run.
void start_lookup(std::shared_ptr<lookup_state> state) {
  lookup_threads& list = threads();
  std::lock_guard<std::mutex> lock(list.mutex);
  std::erase_if(list.running, [](HANDLE thread) {
    if (WaitForSingleObject(thread, 0) != WAIT_OBJECT_0) return false;
    CloseHandle(thread);
    return true;
  });
  auto parameter = std::make_unique<std::shared_ptr<lookup_state>>(state);
  HANDLE thread = CreateThread(nullptr, 0, run_lookup, parameter.get(), 0, nullptr);
  if (!thread) {
    look_up(state);  // no thread to be had: the dialog hears at once
    return;
  }
  parameter.release();
  list.running.push_back(thread);
}

}  // namespace

void join_lookup_threads() {
  std::unique_ptr<lookup_threads> list = lookup_list.take();
  if (!list) return;
  std::vector<HANDLE> running;
  {
    std::lock_guard<std::mutex> lock(list->mutex);
    running.swap(list->running);
  }
  // A look-up still running ends within its resolver's and its send's
  // time-outs; its dialog is gone, so it sends nothing.
  for (HANDLE thread : running) {
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
  }
}

wait_resolve_dlg::wait_resolve_dlg(CAddressDlg* owner, std::string name, bool modify)
    : dlg_impl(IDD_RESOLVE_DIALOG), owner_(owner), modify_(modify), state_(std::make_shared<lookup_state>()) {
  state_->name = std::move(name);
}

wait_resolve_dlg::~wait_resolve_dlg() {
  // A thread still running drops its result.
  state_->cancelled = true;
}

LRESULT wait_resolve_dlg::on_init_dialog() {
  const LRESULT result = dlg_impl::on_init_dialog();
  state_->dialog = window;
  start_lookup(state_);
  return result;
}

void wait_resolve_dlg::on_cancel() {
  state_->cancelled = true;
  WSACancelBlockingCall();
  end_dialog(IDCANCEL);
}

LRESULT wait_resolve_dlg::process_message(UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == kLookupDone) {
    if (!state_->cancelled) on_result();
    return 0;
  }
  return dlg_impl::process_message(message, wparam, lparam);
}

void wait_resolve_dlg::on_result() {
  std::vector<octets> addresses;
  int error = 0;
  {
    std::lock_guard<std::mutex> lock(state_->mutex);
    addresses = state_->addresses;
    error = state_->error;
  }
  if (addresses.empty()) {
    ctrls_message(ctrls_text(text_of_error(error)));
    end_dialog(IDCANCEL);
    return;
  }
  const bool placed = owner_->PlaceResolved(state_->name, addresses, modify_);
  ::SetDlgItemTextA(owner_->m_hWnd, IDC_ADDRESS_DOMAIN, "");
  end_dialog(placed ? IDOK : IDCANCEL);
}
