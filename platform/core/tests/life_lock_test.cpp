// A process's life lock, as another process reads it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include "core/life_lock.h"
#include "hb_test.h"

namespace {

enum class ending { exits, killed, replaces_image };

struct life_case {
  const char* name;
  ending how;
};

// The child takes the lock, says so, then ends as the case says when the
// parent writes to it. The "taken" pipe closes on exec, so its end of file
// tells the parent that the image was replaced.
pid_t start_holder(hb::life_lock* slot, ending how, int* taken, int* go) {
  int up[2], down[2];
  if (::pipe2(up, O_CLOEXEC) != 0 || ::pipe2(down, O_CLOEXEC) != 0) return -1;
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(up[0]);
    ::close(down[1]);
    const char ok = hb::life_lock_take(*slot, ::getpid(), 42) ? 1 : 0;
    if (::write(up[1], &ok, 1) != 1) ::_exit(3);
    char order;
    if (::read(down[0], &order, 1) != 1) ::_exit(4);
    if (how == ending::exits) ::_exit(0);
    if (how == ending::replaces_image) ::execl("/bin/sleep", "sleep", "60", static_cast<char*>(nullptr));
    ::sleep(hbtest::kWaitMs / 1000);  // until killed, or its test is long gone
    ::_exit(5);
  }
  ::close(up[1]);
  ::close(down[0]);
  *taken = up[0];
  *go = down[1];
  return pid;
}

TEST(LifeLock, HeldWhileItsProcessRunsAndFreeOnceAnEndWasSeen) {
  const life_case cases[] = {
      {"exits", ending::exits}, {"is killed", ending::killed}, {"replaces its image", ending::replaces_image}};
  for (const life_case& c : cases) {
    SCOPED_TRACE(c.name);
    void* shared = ::mmap(nullptr, sizeof(hb::life_lock), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(shared, MAP_FAILED);
    auto* slot = static_cast<hb::life_lock*>(shared);
    EXPECT_TRUE(hb::life_lock_free(*slot));  // never used
    int taken = -1, go = -1;
    const pid_t pid = start_holder(slot, c.how, &taken, &go);
    ASSERT_GT(pid, 0);
    char ok = 0;
    ASSERT_EQ(hbtest::read_within(taken, &ok, 1), 1) << "the holder's word";
    ASSERT_EQ(ok, 1);

    EXPECT_TRUE(hb::life_lock_held(*slot, pid, 42));
    EXPECT_FALSE(hb::life_lock_held(*slot, pid, 43));  // an earlier holder of the pid
    EXPECT_FALSE(hb::life_lock_free(*slot));

    const char order = 1;
    ASSERT_EQ(::write(go, &order, 1), 1);
    if (c.how == ending::killed) ::kill(pid, SIGKILL);
    if (c.how == ending::replaces_image) {
      char none;
      EXPECT_EQ(hbtest::read_within(taken, &none, 1), 0);  // the exec closed it
      EXPECT_FALSE(hb::life_lock_held(*slot, pid, 42));  // the process runs on, its old image is gone
      ::kill(pid, SIGKILL);
    }
    EXPECT_TRUE(hbtest::child_ended(pid, hbtest::kWaitMs, "the holder's end"));
    EXPECT_FALSE(hb::life_lock_held(*slot, pid, 42));
    EXPECT_TRUE(hb::life_lock_free(*slot));
    ::close(taken);
    ::close(go);
    ::munmap(shared, sizeof(hb::life_lock));
  }
}

}  // namespace
