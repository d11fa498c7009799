// Counting the find bar's steps through the matches.
#include "shell/gtk/window/find_count.h"

namespace shell::gtk {

std::optional<FindCount::Step> FindCount::take() {
  // An answer with no request on record is treated as a search, so its number becomes the total.
  if (pending_.empty()) return Step::search;
  const std::optional<Step> step = pending_.front();
  pending_.pop_front();
  return step;
}

void FindCount::found(unsigned reported) {
  const std::optional<Step> step = take();
  // The request was voided by clear(), so its answer is ignored.
  if (!step) return;
  searched_ = true;
  // Only a search counts the matches; a step's answer says one.
  if (*step == Step::search || total_ == 0) {
    total_ = reported;
    current_ = reported == 0 ? 0 : 1;
    return;
  }
  // Wrapping: with a total of 5, next from 5 gives 1, and previous from 1 gives 5.
  if (*step == Step::next)
    current_ = current_ >= total_ ? 1 : current_ + 1;
  else
    current_ = current_ <= 1 ? total_ : current_ - 1;
}

void FindCount::not_found() {
  if (!take()) return;
  searched_ = true;
  current_ = total_ = 0;
}

void FindCount::clear() {
  // Entries are voided rather than removed, so answers still to come keep pairing with their own
  // requests.
  for (auto& step : pending_) step.reset();
  searched_ = false;
  current_ = total_ = 0;
}

std::string FindCount::text() const {
  if (!searched_) return "";
  if (total_ == 0) return "Keine Treffer";
  return std::to_string(current_) + " von " + std::to_string(total_);
}

}  // namespace shell::gtk
