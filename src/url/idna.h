// Domain to ASCII: UTS #46 processing through ICU, with the options the URL
// standard chooses, plus its checks for empty and forbidden results.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace url::detail {

// The ASCII form of a domain given as well-formed UTF-8, or nothing when UTS
// #46 reports an error that counts, the result is empty, or it holds a
// forbidden domain code point.
std::optional<std::string> domain_to_ascii(std::string_view domain);

bool is_forbidden_host_code_point(unsigned char c);
bool is_forbidden_domain_code_point(unsigned char c);

}  // namespace url::detail
