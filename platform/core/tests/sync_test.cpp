// Events, mutexes, semaphores, named objects and waits on several objects.
#include <gtest/gtest.h>

#include <cstring>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include <windows.h>
#include <hb_testing.h>
#include "core/wait.h"
#include "core_test_util.h"
#include "hb_waits.h"

using coretest::unique_name;

// Both events start set. The first wait on the auto-reset one consumes its signal, so the second
// times out; the manual one satisfies waits until ResetEvent.
TEST(Events, AutoResetReleasesOneWaitManualResetStaysSet) {
  HANDLE autoev = CreateEventA(nullptr, FALSE, TRUE, nullptr);
  HANDLE manual = CreateEventA(nullptr, TRUE, TRUE, nullptr);
  ASSERT_TRUE(autoev && manual);
  EXPECT_EQ(WaitForSingleObject(autoev, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(autoev, 0), WAIT_TIMEOUT);
  EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_OBJECT_0);
  ASSERT_TRUE(ResetEvent(manual));
  EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_TIMEOUT);
  CloseHandle(autoev);
  CloseHandle(manual);
}

TEST(Events, SetFromAnotherThreadEndsAnInfiniteWait) {
  HANDLE e = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  // The wait itself has no time limit, so the guard with its limit has to be in place before the
  // wait starts.
  hbtest::wait_guard guard(hbtest::kWaitMs, "an INFINITE wait on an event another thread sets");
  // The order of the two threads does not matter: an event set before the wait begins stays set
  // until a wait takes it.
  std::thread t([e] { SetEvent(e); });
  EXPECT_EQ(WaitForSingleObject(e, INFINITE), WAIT_OBJECT_0);
  t.join();
  CloseHandle(e);
}

TEST(Events, TimeOutWhenNothingSignals) {
  HANDLE e = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  // A limit above zero, so the wait has to run out and not just look at the state once.
  EXPECT_EQ(WaitForSingleObject(e, 30), WAIT_TIMEOUT);
  CloseHandle(e);
}

TEST(NamedObjects, SecondCreateReportsAlreadyExistsAndSharesState) {
  std::string name = unique_name("ev");
  HANDLE a = CreateEventA(nullptr, TRUE, FALSE, name.c_str());
  ASSERT_NE(a, nullptr);
  // The last error is how a caller tells a new object from one that was already there, so success
  // has to set it to 0.
  EXPECT_EQ(GetLastError(), 0u);
  // This asks for an auto-reset event that starts set. The checks below show the first creator's
  // choices instead: unset now, and after SetEvent two waits in a row succeed.
  HANDLE b = CreateEventA(nullptr, FALSE, TRUE, name.c_str());  // state arguments ignored
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  EXPECT_EQ(WaitForSingleObject(b, 0), WAIT_TIMEOUT);
  SetEvent(a);
  EXPECT_EQ(WaitForSingleObject(b, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(b, 0), WAIT_OBJECT_0);  // still manual reset
  CloseHandle(a);
  CloseHandle(b);
}

TEST(NamedObjects, GlobalAndLocalPrefixesNameTheSameObject) {
  std::string name = unique_name("pfx");
  HANDLE a = CreateMutexA(nullptr, FALSE, ("Global\\" + name).c_str());
  HANDLE b = OpenMutexA(SYNCHRONIZE, FALSE, ("Local\\" + name).c_str());
  EXPECT_NE(b, nullptr);
  CloseHandle(a);
  CloseHandle(b);
}

TEST(NamedObjects, RemovedWhenTheLastHandleCloses) {
  std::string name = unique_name("life");
  HANDLE a = CreateEventA(nullptr, TRUE, TRUE, name.c_str());
  HANDLE b = OpenEventA(SYNCHRONIZE, FALSE, name.c_str());
  ASSERT_NE(b, nullptr);
  CloseHandle(a);
  // Closing the first handle leaves the object alive through the second, so its name can still be
  // opened. Only after both remaining handles are closed does the open below fail.
  HANDLE c = OpenEventA(SYNCHRONIZE, FALSE, name.c_str());
  EXPECT_NE(c, nullptr);
  CloseHandle(b);
  CloseHandle(c);
  EXPECT_EQ(OpenEventA(SYNCHRONIZE, FALSE, name.c_str()), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  // A new object of that name starts fresh.
  HANDLE d = CreateEventA(nullptr, TRUE, FALSE, name.c_str());
  // The old event was created set. No error here and the time-out after it show that neither the
  // object nor its state outlived the last handle.
  EXPECT_EQ(GetLastError(), 0u);
  EXPECT_EQ(WaitForSingleObject(d, 0), WAIT_TIMEOUT);
  CloseHandle(d);
}

TEST(NamedObjects, OneNamespaceForEveryKind) {
  std::string name = unique_name("kind");
  HANDLE m = CreateMutexA(nullptr, FALSE, name.c_str());
  ASSERT_NE(m, nullptr);
  // The name is taken by a mutex, so creating another kind under it fails with an invalid handle
  // error and does not report that the object already exists.
  EXPECT_EQ(CreateEventA(nullptr, FALSE, FALSE, name.c_str()), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_EQ(OpenSemaphoreA(SYNCHRONIZE, FALSE, name.c_str()), nullptr);
  EXPECT_EQ(CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 4096, name.c_str()), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  CloseHandle(m);
}

TEST(NamedObjects, BadNamesAndHandles) {
  // One character more than MAX_PATH, so the refusal concerns the length and not the letters.
  std::string long_name(MAX_PATH + 1, 'n');
  EXPECT_EQ(CreateEventA(nullptr, FALSE, FALSE, long_name.c_str()), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILENAME_EXCED_RANGE));
  EXPECT_EQ(OpenMutexA(SYNCHRONIZE, FALSE, nullptr), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  // A value that no call returned; waiting, releasing and closing must each refuse it.
  HANDLE bogus = reinterpret_cast<HANDLE>(0x7654);
  EXPECT_EQ(WaitForSingleObject(bogus, 0), WAIT_FAILED);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_FALSE(SetEvent(nullptr));
  EXPECT_FALSE(ReleaseMutex(bogus));
  EXPECT_FALSE(CloseHandle(bogus));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  HANDLE e = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  EXPECT_FALSE(ReleaseMutex(e));  // an event is not a mutex
  CloseHandle(e);
  EXPECT_FALSE(CloseHandle(e));  // closed twice
  // A count of zero is a failure and not a wait that is satisfied at once.
  EXPECT_EQ(WaitForMultipleObjects(0, nullptr, FALSE, 0), WAIT_FAILED);
}

TEST(Mutexes, OwnerReentersAndMustReleaseAsOftenAsItTook) {
  // Creating the mutex as its owner counts as the first hold and the wait below as the second, so
  // it takes two releases to free it and a third one fails.
  HANDLE m = CreateMutexA(nullptr, TRUE, nullptr);
  EXPECT_EQ(WaitForSingleObject(m, 0), WAIT_OBJECT_0);
  std::atomic<DWORD> other{0};
  // The owner's own wait would succeed again, so only another thread can see whether the mutex is
  // still held. The join comes before the result is read.
  auto try_from_other_thread = [&] {
    std::thread t([&] { other = WaitForSingleObject(m, 0); });
    t.join();
    return other.load();
  };
  EXPECT_TRUE(ReleaseMutex(m));
  EXPECT_EQ(try_from_other_thread(), WAIT_TIMEOUT);  // still held once
  EXPECT_TRUE(ReleaseMutex(m));
  EXPECT_FALSE(ReleaseMutex(m));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_OWNER));
  CloseHandle(m);
}

TEST(Mutexes, ZeroWaitOnAMutexHeldByAnotherThreadFailsAtOnce) {
  HANDLE m = CreateMutexA(nullptr, FALSE, unique_name("zero").c_str());
  HANDLE held = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  HANDLE done = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  // This thread keeps the mutex between the two events: held says that it owns it, done lets it
  // go. Without them the zero wait could run before the mutex is taken or after it is released.
  std::thread t([&] {
    WaitForSingleObject(m, INFINITE);  // free: taken at once
    SetEvent(held);
    EXPECT_TRUE(hbtest::wait_signalled(done, hbtest::kWaitMs, "the test's zero wait"));
    ReleaseMutex(m);
  });
  EXPECT_TRUE(hbtest::wait_signalled(held, hbtest::kWaitMs, "the other thread holding the mutex"));
  EXPECT_EQ(WaitForSingleObject(m, 0), WAIT_TIMEOUT);
  // The timed-out wait gave this thread no ownership, so it may not release the mutex that the
  // other thread holds.
  EXPECT_FALSE(ReleaseMutex(m));
  SetEvent(done);
  t.join();
  EXPECT_EQ(WaitForSingleObject(m, INFINITE), WAIT_OBJECT_0);  // released: taken at once
  ReleaseMutex(m);
  CloseHandle(m);
}

TEST(Mutexes, AThreadThatEndsHoldingItAbandonsIt) {
  HANDLE m = CreateMutexA(nullptr, FALSE, nullptr);
  std::thread t([m] { WaitForSingleObject(m, INFINITE); });  // free: taken at once
  t.join();
  // The mutex comes with a different result, so the new owner learns that the last one ended
  // without releasing it.
  EXPECT_EQ(WaitForSingleObject(m, 5000), WAIT_ABANDONED);
  EXPECT_TRUE(ReleaseMutex(m));  // the waiter owns it now
  // Released and taken again, the mutex gives the plain result: the abandonment is reported once.
  EXPECT_EQ(WaitForSingleObject(m, 0), WAIT_OBJECT_0);
  ReleaseMutex(m);
  CloseHandle(m);
}

// The shapes of wait a mutex's release must end: the mutex alone, among
// objects of which none is ready, and with objects that all are.
TEST(Mutexes, ReleaseEndsEveryShapeOfWaitOnIt) {
  struct shape {
    const char* name;
    bool wait_all;
    // Also the mutex's index in the array, from which the expected result of a wait for any is
    // worked out.
    DWORD events;  // auto-reset events before the mutex
    BOOL events_set;
  } shapes[] = {
      {"the mutex alone", false, 0, FALSE},
      {"any of an unset event and the mutex", false, 1, FALSE},
      {"all of two set events and the mutex", true, 2, TRUE},
  };
  // Each shape runs with an unnamed and a named mutex and with the fallback off and on, which
  // makes twelve rounds.
  for (bool named : {false, true})
    for (bool fallback : {false, true})
      for (const shape& c : shapes) {
        SCOPED_TRACE(std::string(c.name) + (named ? ", named" : "") + (fallback ? ", own word" : ""));
        HbSetWaitFallback(fallback);
        std::vector<HANDLE> objects;
        for (DWORD i = 0; i < c.events; ++i) objects.push_back(CreateEventA(nullptr, FALSE, c.events_set, nullptr));
        // The test owns the mutex from its creation, so the waiter cannot get it before the
        // release below.
        HANDLE m = CreateMutexA(nullptr, TRUE, named ? unique_name("release").c_str() : nullptr);
        objects.push_back(m);
        DWORD result = WAIT_FAILED;
        BOOL released = FALSE;
        hbtest::wait_guard guard(hbtest::kWaitMs, "an INFINITE wait on a mutex the test releases");
        std::thread waiter([&] {
          result = WaitForMultipleObjects(static_cast<DWORD>(objects.size()), objects.data(), c.wait_all, INFINITE);
          // Only an owner can release, so success here proves that the wait handed the mutex to
          // this thread. It also frees it for the test's own check after the join.
          released = ReleaseMutex(m);
        });
        // The release must find the waiter asleep. If it came earlier, the wait would find the
        // mutex free and no wake-up would be tested.
        EXPECT_TRUE(hbtest::spin_until([&] { return hb::waits_asleep_on(m) != 0; }, hbtest::kWaitMs,
                                       "the waiter asleep on the mutex"));
        EXPECT_TRUE(ReleaseMutex(m));
        waiter.join();
        // A wait for any gives the index of the object that ended it: with one unset event in
        // front, the mutex is WAIT_OBJECT_0 + 1. A wait for all gives WAIT_OBJECT_0.
        EXPECT_EQ(result, WAIT_OBJECT_0 + (c.wait_all ? 0 : c.events));
        EXPECT_TRUE(released);
        // A wait for all took the events with the mutex.
        for (DWORD i = 0; i < c.events; ++i) EXPECT_EQ(WaitForSingleObject(objects[i], 0), WAIT_TIMEOUT);
        EXPECT_EQ(WaitForSingleObject(m, 0), WAIT_OBJECT_0);
        ReleaseMutex(m);
        for (HANDLE h : objects) CloseHandle(h);
      }
  // The switch outlives the loop, so it is turned off again for the tests that follow.
  HbSetWaitFallback(FALSE);
}

TEST(Mutexes, ExcludeThreadsThatTakeThemAloneAndWithOtherObjects) {
  // The event is manual reset and stays set, so it never holds up the wait for all; only the mutex
  // decides who goes on.
  HANDLE objects[2] = {CreateEventA(nullptr, TRUE, TRUE, nullptr),
                       CreateMutexA(nullptr, FALSE, unique_name("exclude").c_str())};
  // A thread that finds inside above 0 on entering has met another one in the guarded part, which
  // counts as an overlap.
  std::atomic<int> inside{0}, overlaps{0}, failures{0};
  // A plain int on purpose: the mutex is its only protection, so additions lost between threads
  // would leave the sum short.
  int total = 0;
  constexpr int kRounds = 2000;
  auto worker = [&](bool with_event) {
    for (int i = 0; i < kRounds; ++i) {
      // Both forms give WAIT_OBJECT_0 on success, so one comparison serves for the two kinds of
      // worker.
      const DWORD r = with_event ? WaitForMultipleObjects(2, objects, TRUE, hbtest::kWaitMs)
                                 : WaitForSingleObject(objects[1], hbtest::kWaitMs);
      if (r != WAIT_OBJECT_0) ++failures;
      if (inside.fetch_add(1) != 0) ++overlaps;
      ++total;
      inside.fetch_sub(1);
      if (!ReleaseMutex(objects[1])) ++failures;
    }
  };
  std::vector<std::thread> threads;
  // Two threads use each form, so each form competes with itself as well as with the other.
  for (bool with_event : {false, true, false, true}) threads.emplace_back(worker, with_event);
  for (auto& t : threads) t.join();
  EXPECT_EQ(failures.load(), 0);
  EXPECT_EQ(overlaps.load(), 0);
  // Four threads of 2000 rounds make 8000.
  EXPECT_EQ(total, 4 * kRounds);
  for (HANDLE h : objects) CloseHandle(h);
}

TEST(Mutexes, AWaitForAllTakesAnAbandonedMutexWithTheRest) {
  HANDLE objects[2] = {CreateEventA(nullptr, FALSE, TRUE, nullptr), CreateMutexA(nullptr, FALSE, nullptr)};
  std::thread t([&] { WaitForSingleObject(objects[1], INFINITE); });  // free: taken at once
  t.join();
  // One abandoned mutex changes the result of the whole wait, but the wait has still succeeded:
  // the auto-reset event is used up, as the next check shows.
  EXPECT_EQ(WaitForMultipleObjects(2, objects, TRUE, 5000), WAIT_ABANDONED_0);
  EXPECT_EQ(WaitForSingleObject(objects[0], 0), WAIT_TIMEOUT);
  // Taken once more by its owner, told of nothing now, released twice.
  EXPECT_EQ(WaitForSingleObject(objects[1], 0), WAIT_OBJECT_0);
  // Two releases, one for the wait for all and one for the single wait above; the third finds no
  // hold left.
  EXPECT_TRUE(ReleaseMutex(objects[1]));
  EXPECT_TRUE(ReleaseMutex(objects[1]));
  EXPECT_FALSE(ReleaseMutex(objects[1]));
  DWORD other = WAIT_FAILED;
  // The thread releases what it took before it ends, or it would abandon the mutex itself. The
  // plain result shows that the earlier abandonment does not reach later owners.
  std::thread([&] {
    other = WaitForSingleObject(objects[1], 0);
    ReleaseMutex(objects[1]);
  }).join();
  EXPECT_EQ(other, WAIT_OBJECT_0);
  for (HANDLE h : objects) CloseHandle(h);
}

TEST(Semaphores, CountsAndRefusesTooManyReleases) {
  // The count starts at 1 with a maximum of 2. One wait brings it to 0, and releasing 2 reports
  // the previous 0 and fills it. One more would make 3 and is refused.
  HANDLE s = CreateSemaphoreA(nullptr, 1, 2, nullptr);
  EXPECT_EQ(WaitForSingleObject(s, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(s, 0), WAIT_TIMEOUT);
  LONG previous = -1;
  EXPECT_TRUE(ReleaseSemaphore(s, 2, &previous));
  EXPECT_EQ(previous, 0);
  EXPECT_FALSE(ReleaseSemaphore(s, 1, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_TOO_MANY_POSTS));
  // An initial count above the maximum is refused when the semaphore is created.
  EXPECT_EQ(CreateSemaphoreA(nullptr, 3, 2, nullptr), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  CloseHandle(s);
}

TEST(WaitMultiple, AnyReportsTheLowestSignalledAllTakesEverythingAtOnce) {
  // The first event is unset and the other two are set. The first wait for any takes index 1, and
  // as that event resets itself, the second one gets index 2.
  HANDLE e[3] = {CreateEventA(nullptr, FALSE, FALSE, nullptr), CreateEventA(nullptr, FALSE, TRUE, nullptr),
                 CreateEventA(nullptr, FALSE, TRUE, nullptr)};
  EXPECT_EQ(WaitForMultipleObjects(3, e, FALSE, 0), WAIT_OBJECT_0 + 1);
  EXPECT_EQ(WaitForMultipleObjects(3, e, FALSE, 0), WAIT_OBJECT_0 + 2);
  SetEvent(e[1]);
  SetEvent(e[2]);
  EXPECT_EQ(WaitForMultipleObjects(3, e, TRUE, 0), WAIT_TIMEOUT);
  // Nothing was taken by the failed wait-all.
  SetEvent(e[0]);
  // Only the first event was set since the failed wait, so this succeeds only if the other two
  // kept their signals. It uses up all three, and the wait for any after it times out.
  EXPECT_EQ(WaitForMultipleObjects(3, e, TRUE, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForMultipleObjects(3, e, FALSE, 0), WAIT_TIMEOUT);
  for (HANDLE h : e) CloseHandle(h);
}

TEST(WaitMultiple, DuplicatedHandleNamesTheSameObject) {
  HANDLE e = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  HANDLE dup = nullptr;
  ASSERT_TRUE(DuplicateHandle(GetCurrentProcess(), e, GetCurrentProcess(), &dup, 0, FALSE, DUPLICATE_SAME_ACCESS));
  // The original is closed before the duplicate is used, so the event must live on through the
  // duplicate alone.
  CloseHandle(e);
  EXPECT_TRUE(SetEvent(dup));
  EXPECT_EQ(WaitForSingleObject(dup, 0), WAIT_OBJECT_0);
  CloseHandle(dup);
}

TEST(WakeSource, EndsAWaitOnHandlesAndIsConsumed) {
  hb::wake_source wake;
  HANDLE e = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  hbtest::wait_guard guard(hbtest::kWaitMs, "an INFINITE wait that a wake source ends");
  std::thread t([&] { wake.signal(); });
  // A wake source is reported at the index after the last handle: with one handle that is
  // WAIT_OBJECT_0 + 1.
  EXPECT_EQ(hb::wait_handles(&e, 1, false, INFINITE, &wake), WAIT_OBJECT_0 + 1);
  t.join();
  // The wait lowers the source again, so the same call with no new signal times out.
  EXPECT_FALSE(wake.is_raised());
  EXPECT_EQ(hb::wait_handles(&e, 1, false, 0, &wake), WAIT_TIMEOUT);
  // A signal raised before the wait is not lost; handles come first.
  wake.signal();
  SetEvent(e);
  // Both are ready here and the handle wins. The source stays raised, and the next wait, which has
  // no handles, reports it at index 0.
  EXPECT_EQ(hb::wait_handles(&e, 1, false, 0, &wake), WAIT_OBJECT_0);
  EXPECT_EQ(hb::wait_handles(nullptr, 0, false, 0, &wake), WAIT_OBJECT_0);
  CloseHandle(e);
}

namespace {

// One shape of wait: how many objects (the last is the one that ends it)
// and whether a wake source is in it too.
struct wait_shape {
  const char* name;
  // May be 0, in which case the wake source alone has to end the wait.
  DWORD objects;
  bool with_wake;
};

// Changes to objects nobody waits for, in this process and in another one.
void change_unrelated_objects(const std::string& named_event, HANDLE event, HANDLE mutex, HANDLE semaphore,
                              hb::wake_source& other_wake) {
  // Each round takes back what it adds: the mutex is released and the semaphore returns to 0, so a
  // hundred rounds never reach its maximum.
  for (int i = 0; i < 100; ++i) {
    SetEvent(event);
    EXPECT_EQ(WaitForSingleObject(mutex, hbtest::kWaitMs), WAIT_OBJECT_0);
    ReleaseMutex(mutex);
    ReleaseSemaphore(semaphore, 1, nullptr);
    WaitForSingleObject(semaphore, 0);
    other_wake.signal();
  }
  // The same kind of change from outside: the helper gets the event's name and a count of 100, and
  // its exit code says whether it did its work.
  auto pi = coretest::start_helper("set-events " + named_event + " 100");
  ASSERT_TRUE(pi.hProcess);
  EXPECT_EQ(coretest::finish_helper(pi), 0u);
}

}  // namespace

TEST(WakeWords, AWaiterSleepsThroughChangesOfObjectsItDoesNotWaitFor) {
  const wait_shape shapes[] = {
      {"one object", 1, false},
      {"three objects", 3, false},
      {"two objects and a wake source", 2, true},
      {"a wake source alone", 0, true},
  };
  // The name is kept because the helper process needs it to reach the same event.
  const std::string named_event = unique_name("unrelated");
  HANDLE unrelated_named = CreateEventA(nullptr, FALSE, FALSE, named_event.c_str());
  HANDLE unrelated = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  HANDLE mutex = CreateMutexA(nullptr, FALSE, unique_name("unrelated-mutex").c_str());
  HANDLE semaphore = CreateSemaphoreA(nullptr, 0, 10, nullptr);
  ASSERT_TRUE(unrelated_named && unrelated && mutex && semaphore);
  hb::wake_source other_wake;
  for (bool fallback : {false, true}) {
    HbSetWaitFallback(fallback);
    for (const wait_shape& shape : shapes) {
      SCOPED_TRACE(std::string(shape.name) + (fallback ? ", own word" : ", object words"));
      std::vector<HANDLE> targets;
      // The first target is named and the others are not, so the longer shapes mix both kinds in
      // one wait. The name can be used again in each round because the targets are closed at its
      // end.
      for (DWORD i = 0; i < shape.objects; ++i)
        targets.push_back(CreateEventA(nullptr, FALSE, FALSE, i == 0 ? unique_name("target").c_str() : nullptr));
      hb::wake_source wake;
      DWORD result = WAIT_FAILED, wakeups = 0;
      hbtest::wait_guard guard(hbtest::kWaitMs, "an INFINITE wait that only its own objects end");
      std::thread waiter([&] {
        // Read on the waiting thread just before and after the wait, so the difference leaves out
        // wake-ups counted earlier.
        const DWORD before = HbWaitWakeups();
        result = hb::wait_handles(targets.data(), shape.objects, false, INFINITE, shape.with_wake ? &wake : nullptr);
        wakeups = HbWaitWakeups() - before;
      });
      // Once it sleeps, only its own objects may wake it.
      EXPECT_TRUE(hbtest::spin_until(
          [&] { return shape.objects > 0 ? hb::waits_asleep_on(targets[0]) != 0 : wake.waited_on(); },
          hbtest::kWaitMs, "the waiter asleep"));
      // This must follow the check that the waiter sleeps; changes made before that could not
      // disturb any sleep.
      change_unrelated_objects(named_event, unrelated_named, mutex, semaphore, other_wake);
      // The last target is set, so a wait for any has to look past the unset ones in front of it.
      if (shape.objects > 0) SetEvent(targets.back());
      else wake.signal();
      waiter.join();
      // Three objects give index 2. Two objects with a wake source give 1, where a wake by the
      // source would give 2. The source alone gives 0.
      EXPECT_EQ(result, WAIT_OBJECT_0 + (shape.objects > 0 ? shape.objects - 1 : 0));
      // One wake-up for its own object; none when it came before the
      // sleep. A wake by anything else would show as a second one.
      EXPECT_LE(wakeups, 1u);
      for (HANDLE h : targets) CloseHandle(h);
    }
  }
  HbSetWaitFallback(FALSE);
  for (HANDLE h : {unrelated_named, unrelated, mutex, semaphore}) CloseHandle(h);
}
