// The title of the window "main" for the page it shows. Expected texts are
// spelled as UTF-8 bytes so that a look-alike of the en dash (a hyphen, a
// minus sign) cannot pass.
#include "app/main_window.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(MainWindowTitle, ThePageTitleBeforeTheProductName) {
  const struct {
    const char* page;
    const char* page_title;
    const char* title;
  } cases[] = {
      {"https://tolva.example/app", "Aufträge", "Auftr\xC3\xA4ge \xE2\x80\x93 Tolva"},
      {"http://127.0.0.1:8080/", "Tolva", "Tolva \xE2\x80\x93 Tolva"},
      // A page without a title of its own.
      {"https://tolva.example/app", "", "Tolva"},
      {"about:blank", "", "Tolva"},
      // The start page, whatever it calls itself, with or without a route.
      {"app://localhost/index.html", "Tolva", "Tolva"},
      {"app://localhost/index.html#switch", "Installationen", "Tolva"},
      // Another host of the local scheme is not the start page.
      {"app://elsewhere/", "Fremd", "Fremd \xE2\x80\x93 Tolva"},
  };
  for (const auto& [page, page_title, title] : cases) {
    auto address = url::parse(page);
    ASSERT_TRUE(address) << page;
    EXPECT_EQ(app::main_window_title(*address, page_title), title) << page << " " << page_title;
  }
}

}  // namespace
