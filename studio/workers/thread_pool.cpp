/*
 * Each jthread loops in work, taking tasks from the shared deque under the mutex and running them
 * unlocked so other threads can take or post meanwhile.
 */
#include "studio/workers/thread_pool.h"

namespace corvane::workers {

ThreadPool::ThreadPool(unsigned threads) {
  // Zero threads becomes one, so posted tasks have a thread to run them.
  if (threads == 0) threads = 1;
  for (unsigned i = 0; i < threads; ++i) threads_.emplace_back([this](std::stop_token stop) { work(stop); });
}

ThreadPool::~ThreadPool() {
  for (auto& thread : threads_) thread.request_stop();
  // Waking every thread lets waiting ones see the stop before the joins.
  wake_.notify_all();
  threads_.clear();  // joins
}

void ThreadPool::post(std::function<void()> task) {
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(task));
  }
  wake_.notify_one();
}

void ThreadPool::work(std::stop_token stop) {
  while (true) {
    std::function<void()> task;
    {
      std::unique_lock lock(mutex_);
      if (!wake_.wait(lock, stop, [this] { return !queue_.empty(); })) return;
      task = std::move(queue_.front());
      queue_.pop_front();
    }
    task();
  }
}

}  // namespace corvane::workers
