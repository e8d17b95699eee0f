// The bar's transfer client: connection, sends, idle search and show thread.
#include "ie_plugin_data_transfer.h"

#include <cstring>

#include "interfaces/browser_transfer.h"

namespace {

// What one show thread owns: its own shares of the connection and the queue, so that it can finish
// its sends after the client that started it is gone.
struct show_context {
  std::shared_ptr<transfer_connection> connection;
  std::shared_ptr<show_queue> queue;
};

void raise_trash_target() {
  HWND target = FindWindowA(trash_target_class, trash_target_title);
  if (!target) return;
  // The two flags make the zero position and size ignored; only the stacking order changes.
  SetWindowPos(target, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  SetFocus(target);
}

}  // namespace

ie_plugin_data_transfer::ie_plugin_data_transfer(idle_thread* join_thread)
    : connection_(std::make_shared<transfer_connection>()), queue_(std::make_shared<show_queue>()) {
  if (join_thread)
    join_idle(*join_thread);
  else
    join_idle();
  harbelt_search();
}

ie_plugin_data_transfer::~ie_plugin_data_transfer() {
  // Leaves before the members are destroyed, since on_idle reads connection_ and search_posted_.
  leave_idle();
  // A running show thread keeps the connection and its requests alive; it is
  // not waited for.
}

// The connect message goes out only when search() reports success. Reached from the constructor
// and, through search_from_idle, whenever the server is found missing later.
void ie_plugin_data_transfer::harbelt_search() {
  if (connection_->search()) send_connect();
}

// For sends from the calling thread, limited by ui_send_timeout; requests that open a dialog go
// through queue_request instead, so that the wait falls on another thread.
bool ie_plugin_data_transfer::send_server_msg(UINT message, const void* payload, DWORD length) {
  return connection_->send(message, payload, length, transfer_connection::ui_send_timeout);
}

bool ie_plugin_data_transfer::send_connect() {
  // Window handles carry only 32 significant bits even in 64-bit Windows, so the payload stays
  // four bytes for either kind of process.
  const uint32_t site =
      static_cast<uint32_t>(reinterpret_cast<uintptr_t>(connection_->site_window()));
  return send_server_msg(tm_connect, &site, sizeof site);
}

bool ie_plugin_data_transfer::send_disconnect(HWND window) {
  const uint32_t handle = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(window));
  return send_server_msg(tm_disconnect, &handle, sizeof handle);
}

void ie_plugin_data_transfer::add_to_except(const char* host) {
  if (!host) return;
  // The length counts the terminating zero: "a.com" is sent as 6 bytes.
  send_server_msg(tm_add_to_except, host, static_cast<DWORD>(std::strlen(host) + 1));
}

void ie_plugin_data_transfer::show_ad_string_props() {
  queue_request(tm_ad_string_props, nullptr);
}
void ie_plugin_data_transfer::show_ad_size_props() {
  queue_request(tm_ad_size_props, nullptr);
}
void ie_plugin_data_transfer::manage_ad_excepts() {
  queue_request(tm_ad_manage_excepts, nullptr);
}
void ie_plugin_data_transfer::show_ac_default_props() {
  queue_request(tm_ac_default_props, nullptr);
}
void ie_plugin_data_transfer::show_site_props(const char* host) {
  // A null host becomes an empty string and not a missing payload: the request then carries 1
  // byte, the terminator, where the requests without a host carry 0.
  queue_request(tm_site_props, host ? host : "");
}
void ie_plugin_data_transfer::manage_ac_excepts() {
  queue_request(tm_ac_manage_excepts, nullptr);
}

// Queues a dialog request and starts a show thread only if none is draining the queue, so that
// requests are sent one after another in the order they came.
void ie_plugin_data_transfer::queue_request(UINT message, const char* host) {
  raise_trash_target();
  bool start;
  {
    std::lock_guard<std::mutex> hold(queue_->lock);
    queue_->pending.push_back({message, host ? std::string(host) : std::string(), host != nullptr});
    start = !queue_->thread_running;
    // Set under the same lock as the push: two callers at once cannot both start a thread, and
    // send_pending clears it only while it sees the queue empty, so no request is left behind.
    if (start) queue_->thread_running = true;
  }
  if (!start) return;
  auto* context = new show_context{connection_, queue_};
  // Counted before the thread exists, so that module_can_unload has no moment in which a starting
  // thread goes unseen.
  show_threads_.fetch_add(1);
  HANDLE thread = CreateThread(nullptr, 0, show_thread, context, CREATE_SUSPENDED, nullptr);
  if (!thread) {
    show_threads_.fetch_sub(1);
    delete context;
    // Without a thread nothing would drain the queue. The waiting requests are dropped and the
    // flag cleared, so that the next request tries to start one again.
    std::lock_guard<std::mutex> hold(queue_->lock);
    queue_->pending.clear();
    queue_->thread_running = false;
    return;
  }
  connection_->trace.trace_at("_create_show_thread", "Creating thread", nullptr, true);
  // The thread was created suspended so that the low priority holds from its first instruction.
  // Closing the handle afterwards does not end it.
  SetThreadPriority(thread, THREAD_PRIORITY_LOWEST);
  ResumeThread(thread);
  CloseHandle(thread);
}

void ie_plugin_data_transfer::send_pending(LPVOID param) {
  // Takes over the context, which is freed on return. This loop is a function of its own because
  // show_thread may end in FreeLibraryAndExitThread, which never returns and so would run no
  // destructors.
  std::unique_ptr<show_context> context(static_cast<show_context*>(param));
  for (;;) {
    show_queue::request request;
    {
      std::lock_guard<std::mutex> hold(context->queue->lock);
      if (context->queue->pending.empty()) {
        context->queue->thread_running = false;
        return;
      }
      request = std::move(context->queue->pending.front());
      context->queue->pending.pop_front();
    }
    // The server shows a modal dialog before it answers: this thread waits.
    const DWORD length = request.with_payload ? static_cast<DWORD>(request.payload.size() + 1) : 0;
    context->connection->send(request.message, length ? request.payload.c_str() : nullptr, length,
                              0);
    HWND site = context->connection->site_window();
    if (site && IsWindow(site)) SetFocus(site);
  }
}

DWORD WINAPI ie_plugin_data_transfer::show_thread(LPVOID param) {
  // Once the count is down the module may answer that it can be unloaded:
  // the thread holds it until it has left its code.
  HMODULE self = nullptr;
  const bool held = GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS,
                                       reinterpret_cast<LPCSTR>(&show_thread), &self) != FALSE;
  send_pending(param);
  show_threads_.fetch_sub(1);
  // Drops the module reference and ends the thread in one call outside this module; returning
  // after a plain FreeLibrary could land in unloaded code.
  if (held) FreeLibraryAndExitThread(self, 0);
  return 0;
}

// Only posts a message: the search itself is left to the pane dialog, which answers on its
// window's thread with search_from_idle.
void ie_plugin_data_transfer::on_idle() {
  if (!connection_->server_missing()) return;
  HWND own = connection_->own_window();
  if (!own) return;
  // One search request outstanding at a time.
  if (search_posted_.exchange(true)) return;
  if (!PostMessageA(own, idle_search_message, 0, 0)) search_posted_.store(false);
}

void ie_plugin_data_transfer::search_from_idle() {
  // Cleared first so that later ticks may post again; the server is then checked once more, as it
  // may have been found since the message was posted.
  search_posted_.store(false);
  if (connection_->server_missing()) harbelt_search();
}
