// Work on many items by several threads, its results taken in the items' order.
#pragma once

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace quorlen {

// Starts a thread running `body`, unless the system gives the process no more threads: the
// caller then does without it.
template <class Body>
bool startThread(std::vector<std::jthread>& threads, Body&& body) {
  try {
    threads.emplace_back(std::forward<Body>(body));
    return true;
  } catch (const std::system_error&) {
    return false;
  }
}

// Runs work(i) for every i below n on up to `jobs` threads and calls done(i) on the calling
// thread in the order of i, each as soon as work(0) to work(i) have returned; before waiting for
// i it calls waiting(i). `work` must not throw. Threads that cannot be started leave their
// share to the others, and to the calling thread when none can.
template <class Work, class Waiting, class Done>
void runInOrder(std::size_t n, unsigned jobs, Work&& work, Waiting&& waiting, Done&& done) {
  if (jobs <= 1 || n <= 1) {
    for (std::size_t i = 0; i < n; ++i) {
      waiting(i);
      work(i);
      done(i);
    }
    return;
  }
  std::mutex mutex;
  std::condition_variable finishedOne;
  std::vector<char> finished(n, 0);
  std::atomic<std::size_t> next{0};
  {
    std::vector<std::jthread> workers;
    const std::size_t count = std::min<std::size_t>(jobs, n);
    workers.reserve(count);
    for (std::size_t w = 0; w < count; ++w) {
      const bool started = startThread(workers, [&] {
        for (std::size_t i = next.fetch_add(1); i < n; i = next.fetch_add(1)) {
          work(i);
          {
            std::lock_guard lock(mutex);
            finished[i] = 1;
          }
          finishedOne.notify_one();
        }
      });
      if (!started) break;
    }
    if (workers.empty()) {
      runInOrder(n, 1, work, waiting, done);
      return;
    }
    for (std::size_t i = 0; i < n; ++i) {
      waiting(i);
      {
        std::unique_lock lock(mutex);
        finishedOne.wait(lock, [&] { return finished[i] != 0; });
      }
      done(i);
    }
  }
}

// runInOrder with a second stage: work(i) gives whether item i is to be stored, and store(i) is
// then called on one of `storers` threads of its own, so that waits for the disk hold up no
// work; done(i) comes once both have returned. At most a few items wait to be stored at once.
// Neither `work` nor `store` may throw.
template <class Work, class Store, class Waiting, class Done>
void runInOrder(std::size_t n, unsigned jobs, unsigned storers, Work&& work, Store&& store,
                Waiting&& waiting, Done&& done) {
  if (jobs <= 1 || n <= 1 || storers == 0) {
    runInOrder(
        n, jobs,
        [&](std::size_t i) {
          if (work(i)) store(i);
        },
        waiting, done);
    return;
  }
  std::mutex mutex;
  std::condition_variable finishedOne, queued, roomLeft;
  std::vector<char> finished(n, 0);
  std::vector<std::size_t> queue;
  const std::size_t mostQueued = 4 * std::size_t{storers};
  std::size_t working = std::min<std::size_t>(jobs, n);
  std::atomic<std::size_t> next{0};
  auto finish = [&](std::size_t i) {
    {
      std::lock_guard lock(mutex);
      finished[i] = 1;
    }
    finishedOne.notify_one();
  };
  {
    auto storeQueued = [&] {
      for (;;) {
        std::size_t i = 0;
        {
          std::unique_lock lock(mutex);
          queued.wait(lock, [&] { return !queue.empty() || working == 0; });
          if (queue.empty()) return;
          i = queue.front();
          queue.erase(queue.begin());
        }
        roomLeft.notify_one();
        store(i);
        finish(i);
      }
    };
    auto workAndQueue = [&] {
      for (std::size_t i = next.fetch_add(1); i < n; i = next.fetch_add(1)) {
        if (!work(i)) {
          finish(i);
          continue;
        }
        {
          std::unique_lock lock(mutex);
          roomLeft.wait(lock, [&] { return queue.size() < mostQueued; });
          queue.push_back(i);
        }
        queued.notify_one();
      }
      {
        std::lock_guard lock(mutex);
        --working;
      }
      queued.notify_all();
    };
    auto alone = [&] {
      runInOrder(
          n, jobs,
          [&](std::size_t i) {
            if (work(i)) store(i);
          },
          waiting, done);
    };
    std::vector<std::jthread> threads;
    threads.reserve(working + storers);
    // The storers first: a worker that found none would wait for them for ever.
    for (unsigned s = 0; s < storers && startThread(threads, storeQueued); ++s) {
    }
    if (threads.empty()) {
      alone();
      return;
    }
    const std::size_t wanted = working;
    std::size_t started = 0;
    while (started < wanted && startThread(threads, workAndQueue)) ++started;
    if (started < wanted) {
      {
        std::lock_guard lock(mutex);
        working -= wanted - started;
      }
      queued.notify_all();
    }
    if (started == 0) {
      threads.clear();  // the storers, with nothing to store, end
      alone();
      return;
    }
    for (std::size_t i = 0; i < n; ++i) {
      waiting(i);
      {
        std::unique_lock lock(mutex);
        finishedOne.wait(lock, [&] { return finished[i] != 0; });
      }
      done(i);
    }
  }
}

}  // namespace quorlen
