// The procedure of the DDE windows: connects, requests and their answers,
// disconnects, and the callbacks they lead to.
#include "dde/dde_window.h"

#include <cstring>
#include <map>
#include <memory>
#include <mutex>

#include <hb_testing.h>  // the handle conversions

#include "dde/dde_parcel.h"

namespace hb::dde {
namespace {

// Carries DDE conversations through one window procedure that serves both client and server ends.
// A connect asks the server's callback and, if accepted, records the conversation and posts a
// confirm. A request is parked by on_request, run from the message loop by run_request and sent
// back as an answer, which on_answer parks in turn and complete hands to the client's callback.
// Parked work sits in maps under the shared lock, and the posted message carries only its id.
// Handlers copy what they need out of the tables, so callbacks run without the lock.
struct queued_request {
  uintptr_t conv = 0;
  uint64_t transaction = 0;
  UINT format = 0;
  std::string item;
};

// When the server's callback gave no data, answered is false and data is empty; complete then
// passes a null data handle.
struct finished_transaction {
  uintptr_t conv = 0;
  uint64_t transaction = 0;
  UINT format = 0;
  std::string item, topic;
  bool answered = false;
  std::vector<uint8_t> data;
};

// Work a window posts to its own loop waits here, so that work left when
// the instance ends is freed with it rather than lost with its message.
template <class T>
using parking = std::map<uintptr_t, std::pair<DWORD, std::unique_ptr<T>>>;

parking<queued_request>& parked_requests() {
  static auto* m = new parking<queued_request>;
  return *m;
}
parking<finished_transaction>& parked_answers() {
  static auto* m = new parking<finished_transaction>;
  return *m;
}

template <class T>
bool park(parking<T>& lot, HWND hwnd, UINT msg, DWORD instance, std::unique_ptr<T> item) {
  uintptr_t id = next_id();
  {
    std::lock_guard<std::mutex> g(lock());
    // Stored before the message is posted, so the message never names an id that is not in the map
    // yet.
    lot[id] = {instance, std::move(item)};
  }
  if (PostMessageA(hwnd, msg, id, 0)) return true;
  // The post failed, so no message will come for the item; erasing the entry frees it.
  std::lock_guard<std::mutex> g(lock());
  lot.erase(id);
  return false;
}

template <class T>
std::unique_ptr<T> unpark(parking<T>& lot, WPARAM id) {
  std::lock_guard<std::mutex> g(lock());
  auto it = lot.find(static_cast<uintptr_t>(id));
  // Null when drop_parked removed the item before its message arrived; run_request and complete
  // both accept that. A found item leaves the map, so it runs once.
  if (it == lot.end()) return nullptr;
  std::unique_ptr<T> item = std::move(it->second.second);
  lot.erase(it);
  return item;
}

DWORD instance_of(HWND hwnd) { return static_cast<DWORD>(GetWindowLongPtrA(hwnd, GWLP_USERDATA)); }

// Hands out a copy, so the caller can run a callback without the lock even if the conversation is
// erased meanwhile.
bool find_conversation(uintptr_t id, conversation* out) {
  std::lock_guard<std::mutex> g(lock());
  auto it = conversations().find(id);
  if (it == conversations().end()) return false;
  *out = it->second;
  return true;
}

// A callback with two texts as string handles that live for the call.
HDDEDATA call_with_texts(DWORD inst, UINT type, UINT fmt, HCONV conv, const std::string& a, const std::string& b,
                         HDDEDATA data, ULONG_PTR d1, ULONG_PTR d2) {
  // Each handle adds a count that is dropped after the callback, so a text with no other holder
  // loses its handle then. If a and b are the same text, both handles are one id counted twice and
  // released twice.
  HSZ h1 = string_handle(a), h2 = string_handle(b);
  HDDEDATA r = call_back(inst, type, fmt, conv, h1, h2, data, d1, d2);
  release_string(h1);
  release_string(h2);
  return r;
}

LRESULT on_connect(HWND hwnd, WPARAM token, LPARAM size) {
  std::vector<uint8_t> buf;
  if (!receive_parcel(token, size, &buf)) return 0;
  parcel_reader r(std::move(buf));
  uint64_t client_window, client_conv;
  std::string service, topic;
  std::vector<uint8_t> context;
  if (!r.u64(&client_window) || !r.u64(&client_conv) || !r.text(&service) || !r.text(&topic) || !r.bytes(&context))
    return 0;
  DWORD inst = instance_of(hwnd);
  CONVCONTEXT cc{};
  // The context counts only at exactly the size of CONVCONTEXT; otherwise, as when the client sent
  // an empty one, the callback gets 0 in its place.
  bool has_context = context.size() == sizeof cc;
  if (has_context) memcpy(&cc, context.data(), sizeof cc);
  // Runs while the client still waits in its send, so a slow callback uses up the client's
  // timeout. A null result refuses the connection.
  HDDEDATA yes = call_with_texts(inst, XTYP_CONNECT, 0, nullptr, topic, service, nullptr,
                                 has_context ? reinterpret_cast<ULONG_PTR>(&cc) : 0, 0);
  if (!yes) return 0;
  // The client flag stays false, which marks this as the server end; on_request accepts only such
  // conversations.
  conversation c;
  c.id = next_id();
  c.instance = inst;
  c.partner_window = HbU32ToHwnd(static_cast<uint32_t>(client_window));
  c.partner_id = static_cast<uintptr_t>(client_conv);
  c.service = service;
  c.topic = topic;
  {
    std::lock_guard<std::mutex> g(lock());
    conversations()[c.id] = c;
  }
  // Posted, not called, so the confirm callback runs after this handler has returned the id. The
  // conversation must already be in the table, because on_confirm looks it up.
  PostMessageA(hwnd, kConfirm, c.id, 0);
  return static_cast<LRESULT>(c.id);
}

LRESULT on_request(HWND hwnd, WPARAM token, LPARAM size) {
  std::vector<uint8_t> buf;
  if (!receive_parcel(token, size, &buf)) return 0;
  parcel_reader r(std::move(buf));
  auto q = std::make_unique<queued_request>();
  uint64_t conv, format;
  if (!r.u64(&conv) || !r.u64(&q->transaction) || !r.u64(&format) || !r.text(&q->item)) return 0;
  q->conv = static_cast<uintptr_t>(conv);
  q->format = static_cast<UINT>(format);
  conversation c;
  if (!find_conversation(q->conv, &c) || c.client) return 0;
  // The server answers from its own loop, after the client's send returned.
  return park(parked_requests(), hwnd, kRunRequest, c.instance, std::move(q)) ? 1 : 0;
}

void run_request(std::unique_ptr<queued_request> q) {
  conversation c;
  if (!q || !find_conversation(q->conv, &c)) return;
  HDDEDATA h = call_with_texts(c.instance, XTYP_REQUEST, q->format, reinterpret_cast<HCONV>(c.id), c.topic,
                               q->item, nullptr, 0, 0);
  data_block block;
  bool answered = h && data_get(h, &block);
  // The block is already a copy, so releasing the handle does not affect the answer. An app-owned
  // handle is kept, as the application may return it again for later requests.
  if (answered && !block.app_owned) release_data(h);
  parcel_writer p;
  // The order must match the reads in on_answer. The id sent is the partner's own, since the
  // client looks it up in its own table, and an unanswered request goes back with the format it
  // asked for.
  p.u64(c.partner_id).u64(q->transaction).u64(answered ? block.format : q->format).text(q->item).text(c.topic);
  p.u64(answered ? 1 : 0).bytes(block.bytes.data(), block.bytes.size());
  send_parcel(c.partner_window, kAnswer, p, nullptr);
}

LRESULT on_answer(HWND hwnd, WPARAM token, LPARAM size) {
  std::vector<uint8_t> buf;
  if (!receive_parcel(token, size, &buf)) return 0;
  parcel_reader r(std::move(buf));
  auto f = std::make_unique<finished_transaction>();
  uint64_t conv, format, answered;
  if (!r.u64(&conv) || !r.u64(&f->transaction) || !r.u64(&format) || !r.text(&f->item) || !r.text(&f->topic) ||
      !r.u64(&answered) || !r.bytes(&f->data))
    return 0;
  f->conv = static_cast<uintptr_t>(conv);
  f->format = static_cast<UINT>(format);
  f->answered = answered != 0;
  conversation c;
  // Only the client end takes answers; one that arrives after its conversation was erased is
  // dropped here.
  if (!find_conversation(f->conv, &c) || !c.client) return 0;
  // Parking lets the server's send return before the client's callback runs; a callback run here
  // would keep the server waiting.
  return park(parked_answers(), hwnd, kComplete, c.instance, std::move(f)) ? 1 : 0;
}

void complete(std::unique_ptr<finished_transaction> f) {
  conversation c;
  if (!f || !find_conversation(f->conv, &c)) return;
  HDDEDATA data = nullptr;
  if (f->answered) {
    data_block block;
    block.bytes.assign(f->data.begin(), f->data.end());
    block.format = f->format;
    block.item = f->item;
    data = data_handle(std::move(block));
  }
  // The data lives for the callback only, as the answer of an asynchronous request does.
  call_with_texts(c.instance, XTYP_XACT_COMPLETE, f->format, reinterpret_cast<HCONV>(c.id), f->topic, f->item, data,
                  static_cast<ULONG_PTR>(f->transaction), 0);
  if (data) release_data(data);
}

// The entry is erased before the callback, so a second disconnect for the same id finds nothing
// and the application hears of it once.
void on_disconnect(uintptr_t id) {
  conversation c;
  {
    std::lock_guard<std::mutex> g(lock());
    auto it = conversations().find(id);
    if (it == conversations().end()) return;
    c = it->second;
    conversations().erase(it);
  }
  call_back(c.instance, XTYP_DISCONNECT, 0, reinterpret_cast<HCONV>(c.id), nullptr, nullptr, nullptr, 0, 0);
}

// If the conversation ended before the posted confirm arrived, the callback is skipped.
void on_confirm(uintptr_t id) {
  conversation c;
  if (!find_conversation(id, &c)) return;
  call_with_texts(c.instance, XTYP_CONNECT_CONFIRM, 0, reinterpret_cast<HCONV>(c.id), c.topic, c.service, nullptr,
                  0, 0);
}

LRESULT CALLBACK dde_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  switch (msg) {
    case kConnect: return on_connect(hwnd, wparam, lparam);
    case kRequest: return on_request(hwnd, wparam, lparam);
    case kAnswer: return on_answer(hwnd, wparam, lparam);
    case kDisconnect: on_disconnect(static_cast<uintptr_t>(wparam)); return 0;
    case kConfirm: on_confirm(static_cast<uintptr_t>(wparam)); return 0;
    case kRunRequest: run_request(unpark(parked_requests(), wparam)); return 0;
    case kComplete: complete(unpark(parked_answers(), wparam)); return 0;
  }
  return DefWindowProcA(hwnd, msg, wparam, lparam);
}

}  // namespace

// Call it on the thread whose message loop is to run the instance's callbacks, as a window's
// messages go to the thread that created it. Both classes are registered on the first call only.
HWND create_dde_window(const char* cls, const std::string& title, DWORD instance_id) {
  static std::once_flag once;
  std::call_once(once, [] {
    for (const char* name : {kInstanceClass, kServiceClass}) {
      WNDCLASSEXA wc{};
      wc.cbSize = sizeof wc;
      wc.style = CS_GLOBALCLASS;
      wc.lpfnWndProc = dde_proc;
      wc.lpszClassName = name;
      RegisterClassExA(&wc);
    }
  });
  HWND hwnd = CreateWindowExA(0, cls, title.c_str(), 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
  // Handlers find their instance through this value. It is set once the window exists, so messages
  // sent during creation would read 0 there; they go to DefWindowProcA, which does not need it.
  if (hwnd) SetWindowLongPtrA(hwnd, GWLP_USERDATA, static_cast<LONG_PTR>(instance_id));
  return hwnd;
}

// Messages already posted for this work may still arrive; unpark then finds no entry and they do
// nothing.
void drop_parked(DWORD instance_id) {
  std::lock_guard<std::mutex> g(lock());
  std::erase_if(parked_requests(), [&](const auto& e) { return e.second.first == instance_id; });
  std::erase_if(parked_answers(), [&](const auto& e) { return e.second.first == instance_id; });
}

// The callback pointer is copied under the lock and called after its release, because a callback
// that reads a string or data handle takes the same lock. When the instance is gone, the null
// result reads as a refusal in on_connect and as no answer in run_request.
HDDEDATA call_back(DWORD instance_id, UINT type, UINT fmt, HCONV conv, HSZ hsz1, HSZ hsz2, HDDEDATA data,
                   ULONG_PTR data1, ULONG_PTR data2) {
  PFNCALLBACK cb = nullptr;
  {
    std::lock_guard<std::mutex> g(lock());
    if (instance* in = find_instance_locked(instance_id)) cb = in->callback;
  }
  return cb ? cb(type, fmt, conv, hsz1, hsz2, data, data1, data2) : nullptr;
}

}  // namespace hb::dde
