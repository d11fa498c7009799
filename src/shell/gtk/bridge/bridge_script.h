// The page side of the command bridge. It runs in an isolated script world
// that the page cannot reach, holds the invocation key, takes the page's
// "__shell:request" window events (detail: the JSON text {id, cmd, args} or
// {id, cmd, raw}), posts them with the key and the frame's address to the
// native handler, and answers with "__shell:response" events (detail: the
// JSON text {id, ok: true, value} or {id, ok: false, error}).
#pragma once

#include <string>

namespace shell::gtk {

std::string bridge_script(const std::string& invoke_key);

}  // namespace shell::gtk
