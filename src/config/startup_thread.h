// The start-up thread: runs one piece of work on a named POSIX thread with a
// stack of a given size and waits for it.
#pragma once

#include <cstddef>
#include <functional>

#include "common/result.h"
#include "config/config.h"

namespace run {

// Runs the work on its own thread and answers its configuration, or the one
// line start-up prints when the thread cannot be created or the work throws.
common::Result<config::Config> on_startup_thread(std::function<config::Config()> work,
                                                 std::size_t stack_size);

}  // namespace run
