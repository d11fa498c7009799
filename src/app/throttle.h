// Spacing out what pages do by themselves: a page's script may ask for
// windows, hand-offs to the system and downloads from a timer as fast as it
// likes, while a person's click or key press asks for one at a time.
#pragma once

#include <chrono>
#include <optional>

namespace app {

// Lets one thing through per period: the first at once, any later one only
// once the period has passed since the last one it let through. What it
// refuses does not count, so a flood gets one thing through each period.
class Throttle {
 public:
  using Clock = std::chrono::steady_clock;

  explicit Throttle(Clock::duration period) : period_(period) {}

  bool pass(Clock::time_point now) {
    if (last_ && now - *last_ < period_) return false;
    last_ = now;
    return true;
  }

 private:
  Clock::duration period_;
  std::optional<Clock::time_point> last_;
};

}  // namespace app
