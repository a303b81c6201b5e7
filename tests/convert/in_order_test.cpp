// Work on many threads, taken in order: every item is done once, in its order, after its work
// and (when it asked for it) its store.
#include "convert/in_order.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace quorlen {
namespace {

TEST(InOrder, StoredItemsAreDoneInOrderAfterTheirStore) {
  constexpr std::size_t n = 300;
  for (const unsigned jobs : {1u, 4u}) {
    for (const unsigned storers : {0u, 1u, 3u}) {
      SCOPED_TRACE(std::to_string(jobs) + " jobs, " + std::to_string(storers) + " storers");
      std::vector<std::atomic<int>> worked(n), stored(n);
      std::vector<std::size_t> waited, done;
      std::atomic<bool> storeOnAWorker{false};
      const std::thread::id caller = std::this_thread::get_id();
      runInOrder(
          n, jobs, storers,
          [&](std::size_t i) {
            // Late items first now and then, so that the order must be restored.
            if (i % 37 == 0) std::this_thread::sleep_for(std::chrono::microseconds(300));
            ++worked[i];
            return i % 3 == 0;
          },
          [&](std::size_t i) {
            if (worked[i] != 1) storeOnAWorker = true;
            if (i % 7 == 0) std::this_thread::sleep_for(std::chrono::microseconds(200));
            ++stored[i];
          },
          [&](std::size_t i) { waited.push_back(i); },
          [&](std::size_t i) {
            EXPECT_EQ(std::this_thread::get_id(), caller);
            EXPECT_EQ(worked[i], 1) << i;
            EXPECT_EQ(stored[i], i % 3 == 0 ? 1 : 0) << i;
            done.push_back(i);
          });
      EXPECT_FALSE(storeOnAWorker) << "a store came before its work";
      ASSERT_EQ(done.size(), n);
      for (std::size_t i = 0; i < n; ++i) {
        EXPECT_EQ(done[i], i);
        EXPECT_EQ(waited[i], i);
      }
    }
  }
}

}  // namespace
}  // namespace quorlen
