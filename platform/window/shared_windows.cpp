// The root's shared window table, mapped by every process of the root.
#include "window/shared_windows.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "core/life_lock.h"
#include "core/peers.h"
#include "core/robust_mutex.h"
#include "core/root.h"
#include "window/internal.h"

namespace hb::win {
namespace {

constexpr uint32_t kMagic = 0x48424B57;  // "HBWK"
constexpr uint32_t kVersion = 3;  // 3: places and the display's window

struct slot {
  uint32_t handle;  // 0 when free
  uint16_t generation;
  uint16_t flags;
  int32_t pid;
  int32_t tid;
  uint64_t pid_start;
  uint32_t parent, owner, style, ex_style;
  int32_t id;
  uint32_t life;  // the owner's life slot + 1; 0 when it has none (liveness by pidfd)
  int64_t zorder;
  // The window and client rectangles in the parent's client coordinates
  // (the screen's for a top-level window), left, top, right, bottom.
  int32_t rect[4], client[4];
  uint32_t shown;  // the display's window that shows it; 0 when none
  char class_name[128];
  char text[256];
};

struct header {
  uint32_t magic;
  uint32_t version;
  pthread_mutex_t lock;
  uint32_t next_index;
  uint32_t high_water;  // slots 1..high_water may be in use
  int64_t ztop;
  int64_t zbottom;
};

constexpr size_t kHeaderBytes = 4096;
static_assert(sizeof(header) <= kHeaderBytes);
// One life per process that owns windows: telling whether another process's
// window lives then reads shared memory instead of making a system call.
constexpr uint32_t kLifeSlots = 512;
constexpr size_t kLivesOffset = kHeaderBytes + sizeof(slot) * kWindowSlots;
constexpr size_t kFileBytes = kLivesOffset + sizeof(life_lock) * kLifeSlots;

struct table {
  header* hdr = nullptr;
  slot* slots = nullptr;
  life_lock* lives = nullptr;
};

table& tab();

// Whether this thread holds the table's lock: the slot mutators assert it
// (tracked only where asserts are on).
#ifndef NDEBUG
thread_local bool t_table_held = false;
void note_table_held(bool held) {
  t_table_held = held;
}
#else
void note_table_held(bool) {}
#endif

void lock_table() {
  int rc = pthread_mutex_lock(&tab().hdr->lock);
  if (rc == EOWNERDEAD) pthread_mutex_consistent(&tab().hdr->lock);
  note_table_held(true);
}
void unlock_table() {
  note_table_held(false);
  pthread_mutex_unlock(&tab().hdr->lock);
}

struct table_guard {
  table_guard() { lock_table(); }
  ~table_guard() { unlock_table(); }
};

// Whether a slot that names this process's pid belongs to a live process of
// another pid namespace: one started at another time that still holds its
// life (in the table, or its life file). Lock held.
bool owned_elsewhere(table& t, slot& s) {
  assert(t_table_held);
  if (s.pid_start == own_start_time()) return false;
  return s.life && s.life <= kLifeSlots ? life_lock_held(t.lives[s.life - 1], s.pid, s.pid_start)
                                        : life_file_held(s.pid, s.pid_start);
}

void clear_slot(slot& s) {
  assert(t_table_held);
  uint16_t gen = s.generation;
  std::memset(&s, 0, sizeof s);
  s.generation = gen;
}

table& tab() {
  static table* t = [] {
    auto* t = new table;
    std::string path = runtime_dir() + "/windows.tab";
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) root_unusable(path, errno == ELOOP ? "a symbolic link" : errno_reason(errno));
    ::flock(fd, LOCK_EX);
    struct stat st {};
    ::fstat(fd, &st);
    bool fresh = static_cast<size_t>(st.st_size) < kFileBytes;
    if (fresh && ::ftruncate(fd, static_cast<off_t>(kFileBytes)) != 0) std::abort();
    void* p = ::mmap(nullptr, kFileBytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (p == MAP_FAILED) std::abort();
    t->hdr = static_cast<header*>(p);
    t->slots = reinterpret_cast<slot*>(static_cast<char*>(p) + kHeaderBytes);
    t->lives = reinterpret_cast<life_lock*>(static_cast<char*>(p) + kLivesOffset);
    if (fresh || t->hdr->magic != kMagic || t->hdr->version != kVersion) {
      // A file of another layout starts over; a new one is all zeros already.
      if (st.st_size != 0) std::memset(p, 0, kFileBytes);
      init_robust_shared_mutex(t->hdr->lock);
      t->hdr->next_index = 1;
      t->hdr->version = kVersion;
      t->hdr->magic = kMagic;
    }
    ::flock(fd, LOCK_UN);
    ::close(fd);
    // Slots left by an earlier process that had our pid are stale; those of
    // a live process of another pid namespace that names itself so are not.
    int32_t me = this_pid();
    pthread_mutex_t* m = &t->hdr->lock;
    if (pthread_mutex_lock(m) == EOWNERDEAD) pthread_mutex_consistent(m);
    note_table_held(true);
    for (uint32_t i = 1; i <= t->hdr->high_water && i < kWindowSlots; ++i)
      if (t->slots[i].handle && t->slots[i].pid == me && !owned_elsewhere(*t, t->slots[i])) {
        uint16_t gen = t->slots[i].generation;
        std::memset(&t->slots[i], 0, sizeof(slot));
        t->slots[i].generation = gen;
      }
    note_table_held(false);
    pthread_mutex_unlock(m);
    std::atexit([] { shared_window_free_all_of_process(); });
    return t;
  }();
  return *t;
}

slot* slot_of(uint32_t handle) {
  assert(t_table_held);
  uint32_t index = handle & 0xFFFF;
  if (index == 0 || index >= kWindowSlots) return nullptr;
  slot& s = tab().slots[index];
  return s.handle == handle ? &s : nullptr;
}

// Liveness of a slot's owner; frees the slot of a dead process. Lock held.
// The owner's identity is kept per peer (peers.h), so this reads no /proc.
bool slot_live(slot& s) {
  assert(t_table_held);
  if (!s.handle) return false;
  if (s.pid == this_pid() && s.pid_start == own_start_time()) return true;
  bool alive = s.life && s.life <= kLifeSlots ? life_lock_held(tab().lives[s.life - 1], s.pid, s.pid_start)
                                              : peer_alive(s.pid, s.pid_start);
  if (!alive) clear_slot(s);
  return alive;
}

// This process's life slot + 1, taken with its first window; 0 when the
// table has none free (its windows' liveness is then asked of the kernel).
// A forked child takes one of its own. Lock held.
uint32_t own_life() {
  assert(t_table_held);
  static int32_t held_by = 0;
  static uint32_t life = 0;
  const int32_t me = this_pid();
  if (held_by == me) return life;
  held_by = me;
  life = 0;
  life_lock* lives = tab().lives;
  for (uint32_t i = 0; i < kLifeSlots; ++i) {
    if (!life_lock_free(lives[i])) continue;
    if (life_lock_take(lives[i], me, own_start_time())) life = i + 1;
    break;
  }
  return life;
}

void copy_text(char* dst, size_t cap, const std::string& src) {
  size_t n = std::min(src.size(), cap - 1);
  std::memcpy(dst, src.data(), n);
  dst[n] = 0;
}

window_record to_record(const slot& s) {
  window_record r;
  r.handle = s.handle;
  r.pid = s.pid;
  r.tid = s.tid;
  r.parent = s.parent;
  r.owner = s.owner;
  r.style = s.style;
  r.ex_style = s.ex_style;
  r.id = s.id;
  r.zorder = s.zorder;
  r.shown = s.shown;
  r.class_name = s.class_name;
  r.text = s.text;
  return r;
}

}  // namespace

bool process_alive(int32_t pid) { return peer_alive(pid, 0); }

uint32_t shared_window_alloc(int32_t tid, const std::string& class_name) {
  table& t = tab();
  table_guard g;
  for (uint32_t n = 1; n < kWindowSlots; ++n) {
    uint32_t i = t.hdr->next_index;
    t.hdr->next_index = i + 1 >= kWindowSlots ? 1 : i + 1;
    slot& s = t.slots[i];
    if (s.handle && slot_live(s)) continue;
    uint16_t gen = static_cast<uint16_t>(s.generation + 1);
    if (gen == 0) gen = 1;
    std::memset(&s, 0, sizeof s);
    s.generation = gen;
    s.handle = (static_cast<uint32_t>(gen) << 16) | i;
    s.pid = this_pid();
    s.tid = tid;
    s.pid_start = own_start_time();
    s.life = own_life();
    s.zorder = ++t.hdr->ztop;
    copy_text(s.class_name, sizeof s.class_name, class_name);
    if (i > t.hdr->high_water) t.hdr->high_water = i;
    return s.handle;
  }
  return 0;
}

void shared_window_free(uint32_t handle) {
  table_guard g;
  if (slot* s = slot_of(handle)) clear_slot(*s);
}

void shared_window_set_text(uint32_t handle, const std::string& text) {
  table_guard g;
  if (slot* s = slot_of(handle)) copy_text(s->text, sizeof s->text, text);
}

void shared_window_set_tree(uint32_t handle, uint32_t parent, uint32_t owner, int32_t id) {
  table_guard g;
  if (slot* s = slot_of(handle)) {
    s->parent = parent;
    s->owner = owner;
    s->id = id;
  }
}

void shared_window_set_style(uint32_t handle, uint32_t style, uint32_t ex_style) {
  table_guard g;
  if (slot* s = slot_of(handle)) {
    s->style = style;
    s->ex_style = ex_style;
  }
}

void shared_window_set_place(uint32_t handle, const RECT& rect, const RECT& client) {
  table_guard g;
  if (slot* s = slot_of(handle)) {
    s->rect[0] = rect.left, s->rect[1] = rect.top, s->rect[2] = rect.right, s->rect[3] = rect.bottom;
    s->client[0] = client.left, s->client[1] = client.top, s->client[2] = client.right, s->client[3] = client.bottom;
  }
}

void shared_window_set_shown(uint32_t handle, uint32_t shown) {
  table_guard g;
  if (slot* s = slot_of(handle)) s->shown = shown;
}

bool shared_window_screen_rect(uint32_t handle, RECT* out) {
  table_guard g;
  slot* s = slot_of(handle);
  if (!s || !slot_live(*s)) return false;
  int64_t x = s->rect[0], y = s->rect[1];
  const int64_t width = int64_t{s->rect[2]} - s->rect[0], height = int64_t{s->rect[3]} - s->rect[1];
  // Each parent's client origin adds on; a tree is shallow, and a damaged
  // table is not followed round.
  uint32_t parent = s->parent;
  for (int depth = 0; parent && parent != kParentMessageOnly; ++depth) {
    const slot* p = slot_of(parent);
    if (!p || depth >= 64) return false;
    x += p->client[0];
    y += p->client[1];
    parent = p->parent;
  }
  auto clamp = [](int64_t v) { return static_cast<LONG>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
  *out = RECT{clamp(x), clamp(y), clamp(x + width), clamp(y + height)};
  return true;
}

void shared_window_to_top(uint32_t handle) {
  table_guard g;
  if (slot* s = slot_of(handle)) s->zorder = ++tab().hdr->ztop;
}

void shared_window_to_bottom(uint32_t handle) {
  table_guard g;
  if (slot* s = slot_of(handle)) s->zorder = --tab().hdr->zbottom;
}

bool shared_window_get(uint32_t handle, window_record* out) {
  table_guard g;
  slot* s = slot_of(handle);
  if (!s || !slot_live(*s)) return false;
  if (out) *out = to_record(*s);
  return true;
}

bool shared_window_owner(uint32_t handle, int32_t* pid, int32_t* tid) {
  table_guard g;
  const slot* s = slot_of(handle);
  if (!s) return false;
  *pid = s->pid;
  *tid = s->tid;
  return true;
}

std::vector<window_record> shared_toplevel_windows(bool message_only) {
  std::vector<window_record> out;
  {
    table& t = tab();
    table_guard g;
    for (uint32_t i = 1; i <= t.hdr->high_water && i < kWindowSlots; ++i) {
      slot& s = t.slots[i];
      if (!s.handle) continue;
      bool want = message_only ? s.parent == kParentMessageOnly : s.parent == 0;
      if (!want || !slot_live(s)) continue;
      out.push_back(to_record(s));
    }
  }
  std::stable_sort(out.begin(), out.end(),
                   [](const window_record& a, const window_record& b) { return a.zorder > b.zorder; });
  return out;
}

std::vector<window_record> shared_child_windows(uint32_t parent) {
  std::vector<window_record> out;
  if (!parent || parent == kParentMessageOnly) return out;
  {
    table& t = tab();
    table_guard g;
    for (uint32_t i = 1; i <= t.hdr->high_water && i < kWindowSlots; ++i) {
      slot& s = t.slots[i];
      if (!s.handle || s.parent != parent || !slot_live(s)) continue;
      out.push_back(to_record(s));
    }
  }
  std::stable_sort(out.begin(), out.end(),
                   [](const window_record& a, const window_record& b) { return a.zorder > b.zorder; });
  return out;
}

void shared_window_free_all_of_process() {
  table& t = tab();
  table_guard g;
  int32_t me = this_pid();
  for (uint32_t i = 1; i <= t.hdr->high_water && i < kWindowSlots; ++i)
    if (t.slots[i].handle && t.slots[i].pid == me && t.slots[i].pid_start == own_start_time())
      clear_slot(t.slots[i]);
}

}  // namespace hb::win
