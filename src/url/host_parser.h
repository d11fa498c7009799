// The host parser: domains, IPv4 and IPv6 addresses, opaque hosts; and the
// serialisations of the two address kinds.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "url/url.h"

namespace url::detail {

enum class HostSyntax { special, opaque };

// Parses a host as written between "//" (and user info) and the port or path.
// `opaque` is for URLs whose scheme is not special. The input is well-formed
// UTF-8 and not empty unless it is for an opaque host.
std::optional<Host> parse_host(std::string_view input, HostSyntax syntax);

// The IPv4 parser on an ASCII domain that ends in a number.
std::optional<std::uint32_t> parse_ipv4(std::string_view input);
bool ends_in_a_number(std::string_view domain);
std::string serialize_ipv4(std::uint32_t address);

using Ipv6Address = std::array<std::uint16_t, 8>;
std::optional<Ipv6Address> parse_ipv6(std::string_view input);
// Without the brackets.
std::string serialize_ipv6(const Ipv6Address& address);

}  // namespace url::detail
