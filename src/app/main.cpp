// The program entry: start-up does everything.
#include "app/run.h"
#include "shell/gtk/startup/build.h"

int main() {
  app::run(shell::gtk::build);
}
