// The permission policy: a table by origin, kind and window, the person's
// answers of this run, and the question's German text.
#include "app/permissions.h"

#include <algorithm>
#include <memory>

#include "app/state.h"
#include "installations/store.h"

namespace app {
namespace {

// The window's label is compared with this value to tell the main window from windows opened for
// pages.
constexpr std::string_view MAIN_WINDOW = "main";

// What the question says the page wants to use.
std::string_view what(shell::Permission kind) {
  switch (kind) {
    case shell::Permission::microphone:
      return "dein Mikrofon";
    case shell::Permission::camera:
      return "deine Kamera";
    case shell::Permission::camera_and_microphone:
      return "deine Kamera und dein Mikrofon";
    case shell::Permission::screen:
      return "deinen Bildschirm";
    case shell::Permission::location:
      return "deinen Standort";
    case shell::Permission::clipboard:
      return "die Zwischenablage";
    case shell::Permission::device_list:
      return "deine Geräteliste";
    // Notifications break out to the text after the switch, so every kind gets a text.
    case shell::Permission::notifications:
      break;
  }
  return "Mitteilungen";
}

}  // namespace

bool known_origin(const Installations& record, const url::Url& page) {
  const url::Origin origin = page.origin();
  // An opaque origin is rejected before the list is searched, so a page without a tuple origin
  // never counts as known.
  if (origin.opaque) return false;
  return std::any_of(record.list.begin(), record.list.end(), [&origin](const std::string& entry) {
    auto address = url::parse(entry);
    return address && url::same_origin(address->origin(), origin);
  });
}

shell::PermissionDecision::Answer permission_rule(const Installations& record,
                                                  const url::Url& page, shell::Permission kind,
                                                  bool main_window) {
  using Answer = shell::PermissionDecision::Answer;
  // The origin check comes first, so even notifications are denied for unknown pages.
  // Notifications are then allowed in any window.
  if (!known_origin(record, page)) return Answer::deny;
  if (kind == shell::Permission::notifications) return Answer::allow;
  // Windows opened for pages carry none of the app's policies: nobody is
  // asked on their behalf.
  return main_window ? Answer::ask : Answer::deny;
}

shell::Dialog permission_question(const url::Url& page, shell::Permission kind) {
  shell::Dialog dialog;
  dialog.title = "Zugriff erlauben?";
  dialog.text = page.host_with_port() + " möchte " + std::string(what(kind)) + " verwenden.";
  dialog.buttons = std::pair<std::string, std::string>{"Erlauben", "Ablehnen"};
  return dialog;
}

std::vector<std::string> notification_origins(const Installations& record) {
  std::vector<std::string> origins;
  for (const std::string& entry : record.list) {
    auto address = url::parse(entry);
    if (!address || address->origin().opaque) continue;
    std::string origin = address->origin().serialize();
    // Duplicates are dropped by a linear search, so the first occurrence of each origin keeps its
    // place in list order.
    if (std::find(origins.begin(), origins.end(), origin) == origins.end())
      origins.push_back(std::move(origin));
  }
  return origins;
}

std::optional<bool> PermissionAnswers::find(const url::Url& page, shell::Permission kind) {
  auto lock = answers_.lock();
  // A poisoned memory counts as empty: the person is asked again.
  if (lock.poisoned()) return std::nullopt;
  // Keyed by serialized origin and kind, so an answer given on one path of an origin holds for all
  // its paths.
  auto found = lock->find({page.origin().serialize(), kind});
  if (found == lock->end()) return std::nullopt;
  return found->second;
}

void PermissionAnswers::remember(const url::Url& page, shell::Permission kind, bool allowed) {
  auto lock = answers_.lock();
  // Written whether or not the lock is poisoned.
  (*lock)[{page.origin().serialize(), kind}] = allowed;
}

shell::PermissionDecision decide_permission(const Installations& record,
                                            std::shared_ptr<PermissionAnswers> answers,
                                            const shell::Window& window,
                                            const shell::PermissionRequest& request) {
  using Answer = shell::PermissionDecision::Answer;
  shell::PermissionDecision decision;
  decision.answer = permission_rule(record, request.page, request.kind,
                                    window.label() == MAIN_WINDOW);
  // An allow or deny from the rule is final and skips the remembered answers, so an earlier
  // "Erlauben" never widens what the rule denies.
  if (decision.answer != Answer::ask) return decision;
  if (auto earlier = answers->find(request.page, request.kind)) {
    decision.answer = *earlier ? Answer::allow : Answer::deny;
    return decision;
  }
  decision.question = permission_question(request.page, request.kind);
  // The callback shares ownership of the answers and copies page and kind, so it stays valid after
  // this decision returns and records the answer whenever the person gives it.
  decision.answered = [answers, page = request.page, kind = request.kind](bool allowed) {
    answers->remember(page, kind, allowed);
  };
  return decision;
}

shell::PermissionPolicy permission_policy(shell::App& app) {
  // One answers object per policy, shared by every decision it makes for the run. `app` is
  // captured by reference and must outlive the policy.
  auto answers = std::make_shared<PermissionAnswers>();
  shell::PermissionPolicy policy;
  policy.decide = [&app, answers](shell::Window& window, const shell::PermissionRequest& request) {
    // The installation record is read anew on each request, so a change to the list applies to the
    // next request.
    return decide_permission(installations_now(app), answers, window, request);
  };
  policy.notification_origins = [&app] { return notification_origins(installations_now(app)); };
  return policy;
}

}  // namespace app
