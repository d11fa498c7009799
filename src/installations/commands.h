// The bodies of the installation commands of the start page and the app
// cookie that tells an installation's server it is opened by the app.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "common/cookie.h"
#include "common/platform.h"
#include "installations/store.h"

namespace installations {

// The cookie "tolva_app" for the host of the address: value platform "/"
// version (unencoded), path "/", a year's max-age, SameSite=Lax, Secure on
// https, not HttpOnly. Nothing when the address does not parse or has no host.
std::optional<common::Cookie> app_cookie(std::string_view address, std::string_view version,
                                         std::string_view platform = common::PLATFORM);

// Removes the url, exactly as given, from the record.
void forget_installation(Store& store, std::string_view url);

// Makes the url the standard installation, or clears it (nothing, or a url
// not in the list).
void set_standard_installation(Store& store, std::optional<std::string_view> url);

// Remembers the url and answers its normal form, or nothing for an address
// that has none. For every answer that is not nothing, set_cookie (the
// calling window's webview) receives the app cookie before this returns,
// also when the record did not change. The store's lock is not held then.
std::optional<std::string> remember_installation(
    Store& store, std::string_view url, std::string_view version,
    const std::function<void(const common::Cookie&)>& set_cookie);

}  // namespace installations
