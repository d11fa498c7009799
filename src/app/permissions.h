// What installation pages may use. Pages of a known installation may notify
// without a question, in the window "main" and in the windows opened for its
// pages; the other kinds (microphone, camera, screen, location, clipboard,
// device list) are asked of the person in the window "main" only, and the
// answer holds for that origin and kind until the app ends. Every other page
// is denied without a question. Nothing is stored: the permission follows the
// list of known installations.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/guarded.h"
#include "installations/installations.h"
#include "shell/shell.h"
#include "url/url.h"

namespace app {

// A page counts as one of a known installation when its origin is that of
// an entry of the list: permissions belong to an origin, whatever the path.
bool known_origin(const Installations& record, const url::Url& page);

// The decision before the person's earlier answers are consulted.
shell::PermissionDecision::Answer permission_rule(const Installations& record,
                                                  const url::Url& page, shell::Permission kind,
                                                  bool main_window);

// "Zugriff erlauben?", "<host> möchte <what> verwenden.", with the buttons
// "Erlauben" and "Ablehnen".
shell::Dialog permission_question(const url::Url& page, shell::Permission kind);

// The origins of the entries of the list, each once, in list order.
std::vector<std::string> notification_origins(const Installations& record);

// The person's answers of this run, by origin and kind.
class PermissionAnswers {
 public:
  std::optional<bool> find(const url::Url& page, shell::Permission kind);
  void remember(const url::Url& page, shell::Permission kind, bool allowed);

 private:
  common::Guarded<std::map<std::pair<std::string, shell::Permission>, bool>> answers_;
};

// The whole decision for a request of a page in a window, with the record
// and the answers given so far; a question records its answer there.
shell::PermissionDecision decide_permission(const Installations& record,
                                            std::shared_ptr<PermissionAnswers> answers,
                                            const shell::Window& window,
                                            const shell::PermissionRequest& request);

// The policy that start-up hands to the shell: the decision on a fresh
// snapshot of the record, the answers kept for the run.
shell::PermissionPolicy permission_policy(shell::App& app);

}  // namespace app
