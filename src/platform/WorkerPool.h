// A small fixed pool of worker threads taking tasks in the order they were
// posted. Each task belongs to a group, and whoever waits for a group runs
// queued tasks itself meanwhile, so a pool without workers runs every task
// in order on the waiting thread.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace zv {

class WorkerPool;

// The tasks of one piece of work; it must outlive them (wait for it).
class WorkerGroup {
  friend class WorkerPool;
  // Guarded by the pool's mutex.
  size_t pending_ = 0;
  std::exception_ptr error_;  // the first a task threw
};

class WorkerPool {
 public:
  // Fewer threads when no more can be started.
  explicit WorkerPool(unsigned threads);
  virtual ~WorkerPool();  // the workers take what is queued, then stop
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  // Queues the tasks; when memory runs out it throws and queues none.
  // Virtual: a seam for tests that make a task fail.
  virtual void Post(WorkerGroup& group, std::vector<std::function<void()>> tasks);
  // Returns once every task of the group has run; then throws the first
  // exception a task of the group threw, if any.
  void Wait(WorkerGroup& group);

 private:
  struct Task {
    WorkerGroup* group;
    std::function<void()> run;
  };
  void Run(Task& task, std::unique_lock<std::mutex>& lock);
  void Work(std::stop_token stop);

  std::mutex mutex_;
  std::condition_variable_any queued_;
  std::condition_variable_any finished_;
  std::deque<Task> tasks_;
  std::vector<std::jthread> threads_;
};

}  // namespace zv
