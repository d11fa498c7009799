// Where the find bar stands among the matches of its text, and the text it
// shows for that ("2 von 5", "Keine Treffer"). WebKit reports how many
// matches a search found but not which of them it selected, and a step to
// the next or previous match reports a single one, so the bar counts for
// itself: a new search selects the first match from the top of the page
// and gives the number of all, each step goes to the next or the previous
// one, wrapping around. Platform-free.
#pragma once

#include <deque>
#include <optional>
#include <string>

namespace shell::gtk {

class FindCount {
 public:
  enum class Step { search, next, previous };

  // A request sent to the page; its answer arrives later, in order.
  void asked(Step step) { pending_.push_back(step); }
  // The page's answer to the oldest request: it found the text (the
  // number of matches it reported), or it did not.
  void found(unsigned reported);
  void not_found();
  // The search text was emptied: nothing is counted, and answers still
  // under way are forgotten.
  void clear();

  // "" while nothing has been searched, "Keine Treffer", or "<n> von <m>".
  std::string text() const;

 private:
  // The oldest request, or nothing for one that was forgotten.
  std::optional<Step> take();

  std::deque<std::optional<Step>> pending_;
  bool searched_ = false;
  unsigned current_ = 0;  // 1-based; 0 when there is no match
  unsigned total_ = 0;
};

}  // namespace shell::gtk
