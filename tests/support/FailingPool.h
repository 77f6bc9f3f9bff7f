// A worker pool with a task that fails: task number `fail`, counted from 0
// over everything posted, throws instead of running. In a band raster the
// tasks of one list are its bands, top to bottom.
#pragma once

#include "platform/WorkerPool.h"

#include <functional>
#include <stdexcept>
#include <utility>
#include <vector>

namespace zv::test {

class FailingPool : public WorkerPool {
 public:
  FailingPool(unsigned threads, int fail) : WorkerPool(threads), fail_(fail) {}

  void Post(WorkerGroup& group, std::vector<std::function<void()>> tasks) override {
    for (auto& t : tasks)
      if (posted_++ == fail_) t = [] { throw std::runtime_error("band failed"); };
    WorkerPool::Post(group, std::move(tasks));
  }

 private:
  int posted_ = 0;
  int fail_;
};

}  // namespace zv::test
