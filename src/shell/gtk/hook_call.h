// Calls into the app core from GTK and WebKit signal handlers. An exception
// must not unwind through GLib's C frames, so one that leaves a hook ends
// that call only, with the refusing answer.
#pragma once

#include <utility>

namespace shell::gtk {

template <class Answer, class Call>
Answer call_hook(Answer refusal, Call&& call) {
  try {
    return std::forward<Call>(call)();
  } catch (...) {
    return refusal;
  }
}

template <class Call>
void call_hook(Call&& call) {
  try {
    std::forward<Call>(call)();
  } catch (...) {
  }
}

}  // namespace shell::gtk
