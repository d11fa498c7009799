// The find bar's count: the first match after a search, steps that wrap
// around at either end (whose answers report a single match, as WebKit's
// do), no match, and answers that arrive after the text was emptied.
#include "shell/gtk/window/find_count.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using shell::gtk::FindCount;
using Step = FindCount::Step;

struct Answer {
  Step step;
  unsigned reported;  // 0: the page found nothing
  std::string shown;
};

// Each step asked and answered in turn, with the text shown after each.
void run(const std::vector<Answer>& answers) {
  FindCount count;
  for (const auto& [step, reported, shown] : answers) {
    count.asked(step);
    if (reported == 0)
      count.not_found();
    else
      count.found(reported);
    EXPECT_EQ(count.text(), shown);
  }
}

TEST(FindCount, StepsThroughTheMatchesAndWrapsAround) {
  run({{Step::search, 3, "1 von 3"},
       {Step::next, 1, "2 von 3"},
       {Step::next, 1, "3 von 3"},
       {Step::next, 1, "1 von 3"},
       {Step::previous, 1, "3 von 3"},
       {Step::previous, 1, "2 von 3"}});
}

TEST(FindCount, ANewSearchStartsAtTheFirstMatch) {
  run({{Step::search, 4, "1 von 4"},
       {Step::next, 1, "2 von 4"},
       {Step::search, 2, "1 von 2"},
       {Step::previous, 1, "2 von 2"}});
}

TEST(FindCount, NoMatchSaysSo) {
  run({{Step::search, 0, "Keine Treffer"}, {Step::next, 0, "Keine Treffer"}});
  // The page gained a match after a search that found none: the step
  // finds it.
  run({{Step::search, 2, "1 von 2"},
       {Step::search, 0, "Keine Treffer"},
       {Step::next, 1, "1 von 1"}});
}

TEST(FindCount, AnswersToAnEmptiedSearchAreForgotten) {
  FindCount count;
  EXPECT_EQ(count.text(), "");
  count.asked(Step::search);
  count.asked(Step::next);
  count.clear();
  count.found(3);
  count.found(3);
  EXPECT_EQ(count.text(), "");
  count.asked(Step::search);
  count.found(2);
  EXPECT_EQ(count.text(), "1 von 2");
}

}  // namespace
