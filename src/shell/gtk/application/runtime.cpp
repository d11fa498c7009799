// Worker threads over one task queue.
#include "shell/gtk/application/runtime.h"

#include <pthread.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

namespace shell::gtk {

struct Runtime::Queue {
  std::mutex mutex;
  std::condition_variable ready;
  std::deque<std::function<void()>> tasks;
};

namespace {

void work(std::shared_ptr<Runtime::Queue> queue) {
  pthread_setname_np(pthread_self(), "tolva-worker");
  for (;;) {
    std::function<void()> task;
    {
      std::unique_lock lock(queue->mutex);
      queue->ready.wait(lock, [&] { return !queue->tasks.empty(); });
      task = std::move(queue->tasks.front());
      queue->tasks.pop_front();
    }
    // A task that throws has already left whatever lock it held (and
    // poisoned it); the worker itself carries on with the next task.
    try {
      task();
    } catch (...) {
    }
  }
}

}  // namespace

Runtime::Runtime(unsigned workers) : queue_(std::make_shared<Queue>()) {
  for (unsigned i = 0; i < workers; ++i) std::thread(work, queue_).detach();
}

void Runtime::spawn(std::function<void()> task) {
  {
    std::lock_guard lock(queue_->mutex);
    queue_->tasks.push_back(std::move(task));
  }
  queue_->ready.notify_one();
}

}  // namespace shell::gtk
