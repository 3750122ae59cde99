// Events and waits, the frame timer, threads and the single-instance lock.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "platform/system/event.h"
#include "platform/system/frame_timer.h"
#include "platform/system/headless.h"
#include "platform/system/instance_lock.h"
#include "platform/system/termination.h"
#include "platform/system/thread.h"
#include "platform/window/window.h"
#include "tests/support/temp_dir.h"
#include "tests/support/thread_activity.h"

TEST(Events, AutoResetAndManualResetEvents) {
  plat::Event automatic;
  EXPECT_FALSE(automatic.Wait(0));
  automatic.Set();
  automatic.Set();  // two sets before a wait count once
  EXPECT_TRUE(automatic.Wait(0));
  EXPECT_FALSE(automatic.Wait(0));

  plat::Event manual(true, true);
  EXPECT_TRUE(manual.Wait(0));
  EXPECT_TRUE(manual.Wait(0));
  manual.Reset();
  EXPECT_FALSE(manual.Wait(0));
}

TEST(Events, WaitingOnSeveralEvents) {
  plat::Event a, b, c;
  plat::Event* all[] = {&a, &b, &c};
  EXPECT_EQ(plat::WaitForEvents(all, 3, false, 10), plat::kWaitTimeout);
  c.Set();
  b.Set();
  EXPECT_EQ(plat::WaitForEvents(all, 3, false, 0), 1);  // the lowest index wins
  EXPECT_EQ(plat::WaitForEvents(all, 3, false, 0), 2);
  a.Set();
  b.Set();
  EXPECT_EQ(plat::WaitForEvents(all, 3, true, 10), plat::kWaitTimeout);  // c is not set
  EXPECT_TRUE(a.Wait(0));                                                // a wait-all that timed out took nothing
  a.Set();
  std::thread setter([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    c.Set();
  });
  EXPECT_EQ(plat::WaitForEvents(all, 3, true, plat::kInfinite), 0);
  setter.join();
  EXPECT_EQ(plat::WaitForEvents(all, 3, false, 0), plat::kWaitTimeout);
}

// A waiter sleeps until its own event is set: sets of other events and posted messages, which
// other threads wait for, do not wake it. A thread woken by every set would count one switch for
// each of the hundreds here. The counts are read from outside once the waiter sleeps, so waits for
// the shared lock on its way in do not count.
TEST(Events, ASetWakesOnlyTheThreadsWaitingOnThatEvent) {
  plat::SetHeadless(true);
  plat::Event mine, asked, answered;
  std::atomic<int> bystander_id{0};
  std::atomic<bool> bystander_woken{false};
  std::thread bystander([&] {
    bystander_id = testing_support::OwnThreadId();
    bystander_woken = mine.Wait(plat::kInfinite);
  });
  while (bystander_id.load() == 0) std::this_thread::yield();
  ASSERT_TRUE(testing_support::WaitUntilAsleep(bystander_id));
  const int64_t before = testing_support::ThreadSwitches(bystander_id);
  constexpr int kRounds = 150;
  std::thread partner([&] {
    for (int i = 0; i < kRounds; ++i) {
      asked.Wait(plat::kInfinite);
      answered.Set();
    }
  });
  for (int i = 0; i < kRounds; ++i) {
    asked.Set();
    ASSERT_TRUE(answered.Wait(plat::kInfinite));
    plat::PostMessage(0, plat::kMsgMovieEvent, i, 0);
  }
  partner.join();
  const int64_t after = testing_support::ThreadSwitches(bystander_id);
  mine.Set();
  bystander.join();
  EXPECT_TRUE(bystander_woken.load());
  ASSERT_GE(before, 0);
  EXPECT_LE(after - before, 2) << "woken by other threads' events or messages";
  plat::WindowMessage m;
  int messages = 0;
  while (plat::PeekMessage(&m, true)) ++messages;
  EXPECT_EQ(messages, kRounds);
}

// Ticks are kept by the event itself: starting a timer starts no thread, and a thread waiting on
// the ticks wakes once for each, whether it waits on the event alone or with the message queue,
// and even when it began to wait before the timer started.
TEST(FrameTimer, TicksWakeTheirWaiterOnceEachAndRunNoThread) {
  plat::SetHeadless(true);
  plat::Event tick;
  std::atomic<int> early{0};
  std::thread early_waiter([&] { early = tick.Wait(plat::kInfinite) ? 1 : 2; });
  // Counted once the waiter runs: a sanitizer's runtime starts a thread of its own with the first.
  const int threads = testing_support::CountThreads();
  const uint32_t id = plat::StartPeriodicTimer(16, &tick);
  ASSERT_NE(id, 0u);
  EXPECT_EQ(testing_support::CountThreads(), threads) << "the timer started a thread";
  early_waiter.join();
  EXPECT_EQ(early.load(), 1);
  EXPECT_EQ(plat::StartPeriodicTimer(16, &tick), 0u) << "one timer per event";

  constexpr int kTicks = 30;
  std::atomic<int64_t> switches{-1};
  std::thread waiter([&] {
    const int64_t before = testing_support::OwnThreadSwitches();
    for (int i = 0; i < kTicks; ++i) {
      if (i % 2 == 0 ? !tick.Wait(plat::kInfinite) : plat::MsgWaitForEvent(&tick, plat::kInfinite) != 0) return;
    }
    switches = testing_support::OwnThreadSwitches() - before;
  });
  waiter.join();
  EXPECT_GE(switches.load(), 0);
  EXPECT_LE(switches.load(), kTicks + 4);
  plat::StopPeriodicTimer(id);
}

TEST(FrameTimer, TicksThatComeWhileBusyCollapseIntoOne) {
  plat::Event tick;
  const uint32_t id = plat::StartPeriodicTimer(16, &tick);
  ASSERT_NE(id, 0u);
  EXPECT_TRUE(tick.Wait(1000));
  std::this_thread::sleep_for(std::chrono::milliseconds(100));  // a long frame: about six ticks
  EXPECT_TRUE(tick.Wait(0));
  EXPECT_FALSE(tick.Wait(0));
  // Paced at 16 ms: 320 ms hold about 20 ticks, fewer when the machine is busy; a timer that did
  // not keep its pace would wake the waiter continuously. Counting over a window, rather than timing
  // a fixed number of ticks, stays right however late this thread itself is scheduled.
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(320);
  int ticks = 0;
  while (std::chrono::steady_clock::now() < end) {
    ASSERT_TRUE(tick.Wait(1000));
    ++ticks;
  }
  EXPECT_GE(ticks, 3);
  EXPECT_LE(ticks, 24);
  plat::StopPeriodicTimer(id);
  tick.Wait(0);
  EXPECT_FALSE(tick.Wait(50));
  plat::StopPeriodicTimer(id);  // unknown now: ignored
}

TEST(Threads, RunAndJoin) {
  std::atomic<int> ran{0};
  plat::Thread t;
  ASSERT_TRUE(t.Start([&] { ran = 1; }, plat::ThreadPriority::kAboveNormal));
  EXPECT_FALSE(t.Start([] {}));  // one at a time
  t.Join();
  EXPECT_EQ(ran.load(), 1);
  EXPECT_TRUE(t.Start([&] { ran = 2; }));
  t.Join();
  EXPECT_EQ(ran.load(), 2);
}

TEST(InstanceLock, OneHolderPerNameUntilReleased) {
  testing_support::TempDir dir;
  ::setenv("XDG_RUNTIME_DIR", dir.path().c_str(), 1);
  plat::InstanceLock first, second, other;
  EXPECT_EQ(first.Acquire("game"), plat::InstanceLock::Result::kAcquired);
  EXPECT_EQ(second.Acquire("game"), plat::InstanceLock::Result::kAlreadyHeld);
  EXPECT_EQ(other.Acquire("other"), plat::InstanceLock::Result::kAcquired);
  first.Release();
  EXPECT_EQ(second.Acquire("game"), plat::InstanceLock::Result::kAcquired);
  // A name cannot lead out of the runtime folder.
  plat::InstanceLock odd;
  EXPECT_EQ(odd.Acquire("../x/y"), plat::InstanceLock::Result::kAcquired);
  EXPECT_TRUE(std::filesystem::exists(dir.path() + "/_._x_y.lock"));
}

// A writer's turn in a folder is one writer's at a time, in one process as between processes; a
// lock file that cannot be made lets the write go on unheld, which is said once.
TEST(FolderTurn, OneWriterAtATimeAndAnUnlockableFolderIsSaidOnce) {
  testing_support::TempDir dir;
  plat::FolderTurn first, second;
  EXPECT_EQ(first.Take(dir.path().c_str(), 0), plat::FolderTurn::Result::kHeld);
  const auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(second.Take(dir.path().c_str(), 100), plat::FolderTurn::Result::kBusy);
  EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(100)) << "not waited for";
  first.Release();
  EXPECT_EQ(second.Take(dir.path().c_str(), 0), plat::FolderTurn::Result::kHeld);
  second.Release();
  EXPECT_TRUE(std::filesystem::is_regular_file(dir.File(plat::kFolderTurnFile)));

  testing_support::TempDir odd;
  std::filesystem::create_directory(odd.File(plat::kFolderTurnFile));
  testing::internal::CaptureStderr();
  EXPECT_EQ(first.Take(odd.path().c_str(), 0), plat::FolderTurn::Result::kUnheld);
  EXPECT_EQ(second.Take(odd.path().c_str(), 0), plat::FolderTurn::Result::kUnheld);
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find(odd.File(plat::kFolderTurnFile) + ": the saves of this folder are written without taking turns"),
            std::string::npos)
      << said;
  EXPECT_EQ(said.find('\n'), said.size() - 1) << "said more than once: " << said;
}

// A folder another process keeps to itself past the wait is not held by this run, which is said
// once rather than left silent.
TEST(FolderHold, AFolderThisRunCannotHoldIsSaidOnce) {
  testing_support::TempDir dir;
  plat::FolderHold alone;
  ASSERT_TRUE(alone.Take(dir.path().c_str()));  // held exclusively, as while clearing it
  plat::FolderHold beside, again;
  testing::internal::CaptureStderr();
  EXPECT_FALSE(beside.Take(dir.path().c_str()));
  EXPECT_FALSE(again.Take(dir.path().c_str()));
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find(dir.path() + ": another process of the game kept this folder to itself"), std::string::npos)
      << said;
  EXPECT_EQ(said.find('\n'), said.size() - 1) << "said more than once: " << said;
  // Shared once the first lets it be shared: no more is said.
  alone.Share();
  testing::internal::CaptureStderr();
  plat::FolderHold shared;
  EXPECT_FALSE(shared.Take(dir.path().c_str()));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST(MessageQueue, PostedFromAnyThreadAndWaitedOnWithAnEvent) {
  plat::SetHeadless(true);
  plat::Event frame;
  EXPECT_EQ(plat::MsgWaitForEvent(&frame, 10), plat::kWaitTimeout);
  std::thread poster([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    plat::PostMessage(0, plat::kMsgMovieEvent, 1, 2);
  });
  EXPECT_EQ(plat::MsgWaitForEvent(&frame, plat::kInfinite), 1);
  poster.join();
  plat::WindowMessage m;
  ASSERT_TRUE(plat::PeekMessage(&m, true));
  EXPECT_EQ(m.message, plat::kMsgMovieEvent);
  EXPECT_EQ(m.wparam, 1u);
  std::thread setter([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    frame.Set();
  });
  EXPECT_EQ(plat::MsgWaitForEvent(&frame, plat::kInfinite), 0);
  setter.join();
  EXPECT_FALSE(frame.Wait(0));  // taken by the wait
  plat::PostQuitMessage(3);
  EXPECT_FALSE(plat::GetMessage(&m));
  EXPECT_EQ(m.message, plat::kMsgQuit);
  EXPECT_EQ(m.wparam, 3u);
}

// SIGTERM and SIGINT go to the watcher. While nothing takes the request (a start-up waiting on
// anything), the signal still ends the program: after a few seconds, or at once when it comes
// again.
TEST(Threads, ATerminationRequestNothingTakesStillEndsTheProgram) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  struct Case {
    const char* name;
    int signal;
    int count;
  } cases[] = {{"SIGTERM", SIGTERM, 1}, {"SIGINT twice", SIGINT, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EXIT(
        {
          plat::WatchTerminationRequests([] { return false; });
          for (int i = 0; i < c.count; ++i) {
            ::kill(::getpid(), c.signal);
            ::usleep(200 * 1000);
          }
          ::sleep(30);
          std::_Exit(0);
        },
        testing::KilledBySignal(c.signal), "");
  }
}
