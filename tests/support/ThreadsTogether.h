// Runs work on several threads that start together, so that what they do overlaps, and
// collects what each reports (for example its count of failures).
#pragma once

#include <atomic>
#include <thread>
#include <vector>

namespace lumo::testsupport {

// work(t) on thread t, for t in [0, threads); the results in thread order (-1 for a thread
// whose work did not return).
template <class Work>
std::vector<int> OnThreadsTogether(int threads, Work work) {
  std::vector<int> results(static_cast<size_t>(threads), -1);
  std::atomic<int> ready{0};
  std::vector<std::thread> running;
  for (int t = 0; t < threads; ++t) {
    running.emplace_back([&, t] {
      ready.fetch_add(1);
      while (ready.load() < threads) std::this_thread::yield();
      results[static_cast<size_t>(t)] = work(t);
    });
  }
  for (std::thread& th : running) th.join();
  return results;
}

}  // namespace lumo::testsupport
