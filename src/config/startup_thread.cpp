// The start-up thread that assembles the configuration. POSIX threads,
// because only they let the caller choose the stack size.
#include "config/startup_thread.h"

#include <pthread.h>

#include <cstring>
#include <exception>
#include <optional>
#include <string>

namespace run {
namespace {

struct Job {
  std::function<config::Config()> work;
  std::optional<config::Config> result;
  std::string failure;
};

void* run_job(void* argument) {
  auto& job = *static_cast<Job*>(argument);
  pthread_setname_np(pthread_self(), "tolva-config");
  // Nothing may leave the thread's entry function as an exception.
  try {
    job.result = job.work();
  } catch (const std::exception& error) {
    job.failure = error.what();
  } catch (...) {
    job.failure = "an unknown error";
  }
  return nullptr;
}

common::Error thread_error(int code) {
  return common::Error{std::string("unable to create thread with 8MiB stack: ") +
                       std::strerror(code)};
}

// The reason goes on the same line: start-up prints exactly one.
std::string one_line(std::string text) {
  for (auto& c : text)
    if (c == '\n' || c == '\r') c = ' ';
  return text;
}

}  // namespace

common::Result<config::Config> on_startup_thread(std::function<config::Config()> work,
                                                 std::size_t stack_size) {
  Job job{std::move(work), std::nullopt, {}};

  pthread_attr_t attributes;
  if (int code = pthread_attr_init(&attributes); code != 0) return thread_error(code);
  struct AttributesGuard {
    pthread_attr_t* attributes;
    ~AttributesGuard() { pthread_attr_destroy(attributes); }
  } guard{&attributes};

  if (int code = pthread_attr_setstacksize(&attributes, stack_size); code != 0)
    return thread_error(code);
  pthread_t thread;
  if (int code = pthread_create(&thread, &attributes, run_job, &job); code != 0)
    return thread_error(code);
  pthread_join(thread, nullptr);

  if (!job.result)
    return common::Error{"the generated configuration failed during its creation: " +
                         one_line(job.failure)};
  return std::move(*job.result);
}

common::Result<config::Config> assemble(std::shared_ptr<const config::Assets> assets,
                                        std::size_t stack_size) {
  return on_startup_thread([assets = std::move(assets)] { return inner(assets); }, stack_size);
}

}  // namespace run
