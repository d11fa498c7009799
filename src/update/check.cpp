// The update check's decision sequence and its five message dialogs.
#include <string>
#include <utility>

#include "update/update.h"

namespace update {
namespace {

constexpr const char* kTitle = "Updates";

shell::Dialog notice(std::string title, std::string text) {
  return shell::Dialog{std::move(title), std::move(text), shell::Dialog::Kind::info, std::nullopt};
}

shell::Dialog not_set_up(const std::string& installed) {
  return notice(kTitle, "Automatische Updates sind in diesem Build nicht eingerichtet. Version " +
                            installed + ".");
}

shell::Dialog newest_version(const std::string& installed) {
  return notice(kTitle, "Du hast die neueste Version (" + installed + ").");
}

shell::Dialog check_failed(const std::string& description) {
  return notice(kTitle, "Die Suche nach Updates ist fehlgeschlagen: " + description);
}

shell::Dialog offer(const std::string& offered, const std::string& installed) {
  shell::Dialog dialog =
      notice("Update verfügbar", "Tolva " + offered + " ist verfügbar, installiert ist " +
                                     installed + ". Die App startet nach der Installation neu.");
  dialog.buttons = std::pair<std::string, std::string>("Jetzt installieren", "Später");
  return dialog;
}

shell::Dialog install_failed(const std::string& description) {
  return notice(kTitle, "Das Update ließ sich nicht installieren: " + description);
}

// The description when the switch is on but no service could be set up from
// the updater settings; that is reported like any other failed check.
constexpr const char* kNoService = "kein Update-Dienst eingerichtet";

}  // namespace

void check(shell::App& app, bool interactive) { check_with(app, interactive, CONFIGURED, nullptr); }

void check_with(shell::App& app, bool interactive, bool configured, UpdateService* service) {
  const std::string installed = app.package_version().text();

  if (!configured) {
    if (interactive) app.show_dialog(not_set_up(installed));
    return;
  }

  if (service == nullptr) {
    if (interactive) app.show_dialog(check_failed(kNoService));
    return;
  }

  auto answer = service->check();
  if (!answer) {
    if (interactive) app.show_dialog(check_failed(answer.error()));
    return;
  }
  if (!answer.value()) {
    if (interactive) app.show_dialog(newest_version(installed));
    return;
  }
  const Update& update = *answer.value();

  // The offer is made in silent checks too; only the confirming button goes on.
  if (!app.show_dialog(offer(update.version, installed))) return;

  auto package = service->download(update);
  if (!package) {
    app.show_dialog(install_failed(package.error()));
    return;
  }
  if (auto installed_ok = service->install(update, package.value()); !installed_ok) {
    app.show_dialog(install_failed(installed_ok.error()));
    return;
  }
  app.restart();
}

}  // namespace update
