// The asynchronous runtime: a few worker threads that take fire-and-forget
// tasks from one queue. The workers run from start-up until the process
// ends; nobody joins them, so a task blocked in a dialog never holds up exit.
#pragma once

#include <functional>
#include <memory>

namespace shell::gtk {

class Runtime {
 public:
  explicit Runtime(unsigned workers);
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  // Any thread. The task runs on one of the workers; an exception that
  // leaves it ends that task only.
  void spawn(std::function<void()> task);

  struct Queue;

 private:
  std::shared_ptr<Queue> queue_;
};

}  // namespace shell::gtk
