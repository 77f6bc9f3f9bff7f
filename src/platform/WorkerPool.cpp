#include "platform/WorkerPool.h"

#include <utility>

namespace zv {

// A thread that cannot be started (no memory for its stack, say) is done
// without: the waiting threads run what the workers do not.
WorkerPool::WorkerPool(unsigned threads) {
  try {
    threads_.reserve(threads);
    for (unsigned i = 0; i < threads; ++i)
      threads_.emplace_back([this](std::stop_token stop) { Work(stop); });
  } catch (const std::exception&) {  // system_error, bad_alloc
  }
}

WorkerPool::~WorkerPool() {
  for (auto& t : threads_) t.request_stop();
  threads_.clear();
}

void WorkerPool::Post(WorkerGroup& group, std::vector<std::function<void()>> tasks) {
  if (tasks.empty()) return;
  {
    std::lock_guard lock(mutex_);
    const size_t before = tasks_.size();
    try {
      for (auto& t : tasks) tasks_.push_back({&group, std::move(t)});
    } catch (...) {  // none of them is queued
      tasks_.resize(before);
      throw;
    }
    group.pending_ += tasks.size();
  }
  queued_.notify_one();
}

// Runs a task taken off the queue with the lock released meanwhile.
void WorkerPool::Run(Task& task, std::unique_lock<std::mutex>& lock) {
  lock.unlock();
  std::exception_ptr error;
  try {
    task.run();
  } catch (...) {
    error = std::current_exception();
  }
  task.run = nullptr;
  lock.lock();
  if (error && !task.group->error_) task.group->error_ = error;
  if (--task.group->pending_ == 0) finished_.notify_all();
}

void WorkerPool::Wait(WorkerGroup& group) {
  std::unique_lock lock(mutex_);
  while (group.pending_ > 0) {
    if (tasks_.empty()) {
      finished_.wait(lock, [&] { return group.pending_ == 0 || !tasks_.empty(); });
      continue;
    }
    Task task = std::move(tasks_.front());
    tasks_.pop_front();
    Run(task, lock);
  }
  if (group.error_) std::rethrow_exception(std::exchange(group.error_, nullptr));
}

// A worker asked to stop still takes what is queued, and stops once the
// queue is empty. Waking a thread is costly, so a task's poster wakes one
// worker, and each worker that finds more tasks queued wakes the next.
void WorkerPool::Work(std::stop_token stop) {
  std::unique_lock lock(mutex_);
  while (queued_.wait(lock, stop, [this] { return !tasks_.empty(); })) {
    Task task = std::move(tasks_.front());
    tasks_.pop_front();
    if (!tasks_.empty()) queued_.notify_one();
    Run(task, lock);
  }
}

}  // namespace zv
