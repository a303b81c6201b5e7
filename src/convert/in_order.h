// Work on many items by several threads, its results taken in the items' order.
#pragma once

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <thread>
#include <vector>

namespace quorlen {

// Runs work(i) for every i below n on up to `jobs` threads and calls done(i) on the calling
// thread in the order of i, each as soon as work(0) to work(i) have returned; before waiting for
// i it calls waiting(i). `work` must not throw.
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
      workers.emplace_back([&] {
        for (std::size_t i = next.fetch_add(1); i < n; i = next.fetch_add(1)) {
          work(i);
          {
            std::lock_guard lock(mutex);
            finished[i] = 1;
          }
          finishedOne.notify_one();
        }
      });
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
