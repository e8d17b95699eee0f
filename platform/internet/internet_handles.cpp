// The table of HINTERNET values, the process's libcurl set-up and
// InternetCloseHandle.
#include <map>

#include "core/last_error.h"
#include "internet/internet_objects.h"

namespace hb::inet {
namespace {

// Maps handle values to shared objects, sets libcurl up, and ends transfers when handles close. A
// call takes a shared_ptr out of the table and works on it without the table's lock, so an object
// lives on until its last user lets go, even after its handle is gone. Closing therefore removes
// the entry first, then flags the object and wakes a call blocked in pump. Closing a connection
// does the same for the requests made from it.
std::mutex& table_lock() {
  static auto* m = new std::mutex;
  return *m;
}
// Never destroyed, so a thread still running while the process exits finds it intact.
std::map<uintptr_t, std::shared_ptr<object>>& table() {
  static auto* t = new std::map<uintptr_t, std::shared_ptr<object>>;
  return *t;
}
uintptr_t g_next = 0xCC0004;  // apart from kernel handles, so a mix-up is seen
std::atomic<bool> g_http_1_0{false};

}  // namespace

HINTERNET add(std::shared_ptr<object> obj) {
  std::lock_guard<std::mutex> g(table_lock());
  // The first handle is 0xCC0004, the next 0xCC0008; a closed handle's value is not handed out
  // again by this counter.
  uintptr_t id = g_next;
  g_next += 4;
  obj->handle = reinterpret_cast<HINTERNET>(id);
  table()[id] = std::move(obj);
  return reinterpret_cast<HINTERNET>(id);
}

std::shared_ptr<object> get(HINTERNET h) {
  std::lock_guard<std::mutex> g(table_lock());
  auto it = table().find(reinterpret_cast<uintptr_t>(h));
  return it == table().end() ? nullptr : it->second;
}

std::shared_ptr<object> take(HINTERNET h) {
  std::lock_guard<std::mutex> g(table_lock());
  auto it = table().find(reinterpret_cast<uintptr_t>(h));
  if (it == table().end()) return nullptr;
  // Found and erased under one lock, so of two threads closing the same handle only one gets the
  // object.
  auto obj = std::move(it->second);
  table().erase(it);
  return obj;
}

void curl_ready() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool http_1_0() {
  return g_http_1_0;
}
void set_http_1_0(bool on) {
  g_http_1_0 = on;
}

void notify_status(const object& obj, const std::shared_ptr<session>& s, DWORD status,
                   const void* info, DWORD info_length) {
  if (!s || obj.context == 0) return;
  INTERNET_STATUS_CALLBACK cb;
  {
    // The callback is copied and then called without the lock, so it may itself change the
    // session's callback without deadlock.
    std::lock_guard<std::mutex> g(s->lock);
    cb = s->callback;
  }
  if (cb) cb(obj.handle, obj.context, status, const_cast<void*>(info), info_length);
}

transfer::~transfer() {
  sigpipe_guard quiet;
  // The easy handle must leave the multi handle before that is cleaned up.
  reset();
  if (multi) curl_multi_cleanup(multi);
}

void transfer::reset() {
  sigpipe_guard quiet;
  if (easy) {
    if (multi) curl_multi_remove_handle(multi, easy);
    curl_easy_cleanup(easy);
    easy = nullptr;
  }
  // libcurl does not copy these lists, so they are freed only after the easy handle that refers to
  // them.
  curl_slist_free_all(headers);
  curl_slist_free_all(connect_to);
  headers = connect_to = nullptr;
  body.clear();
  body_at = 0;
  skip = 0;
  // cancelled is left out on purpose of this list: a request closed during set-up stays cancelled
  // when pump starts.
  paused = done = headers_complete = opened_socket = body_started = heard = false;
  head_wait_ms = window_ms = window_bytes = silent_ms = 0;
  result = CURLE_OK;
  status = 0;
  status_line.clear();
  response_headers.clear();
}

}  // namespace hb::inet

using namespace hb::inet;

namespace {

// Marks a request closed and wakes a call blocked on it.
void cancel(request& r) {
  r.closed = true;
  // Set before the wake-up, since pump tests it as soon as its poll returns.
  r.t.cancelled = true;
  if (r.t.multi) curl_multi_wakeup(r.t.multi);
}

}  // namespace

BOOL WINAPI InternetCloseHandle(HINTERNET hInternet) {
  auto obj = take(hInternet);
  if (!obj) return hb::fail(ERROR_INVALID_HANDLE, FALSE);
  obj->closed = true;
  if (obj->kind == object_kind::request) {
    auto r = std::static_pointer_cast<request>(obj);
    cancel(*r);
    if (r->t.opened_socket) {
      notify_status(*r, r->owner->owner, INTERNET_STATUS_CLOSING_CONNECTION);
      notify_status(*r, r->owner->owner, INTERNET_STATUS_CONNECTION_CLOSED);
    }
  } else if (obj->kind == object_kind::connection) {
    auto c = std::static_pointer_cast<connection>(obj);
    std::vector<std::weak_ptr<request>> requests;
    {
      std::lock_guard<std::mutex> g(c->lock);
      // Taken out under the lock and worked through after it, so the connection's lock is not held
      // while the table's is taken.
      requests.swap(c->requests);
    }
    for (auto& w : requests)
      if (auto r = w.lock()) {
        take(r->handle);
        cancel(*r);
      }
  }
  return TRUE;
}
