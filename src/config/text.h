// Text helpers of the local origin's request handling.
#pragma once

#include <string>
#include <string_view>

namespace config {

// Percent-decodes the text ("%" and two hexadecimal digits become that byte;
// any other "%" stays) and replaces every invalid UTF-8 sequence of the
// result by U+FFFD, one per maximal invalid subpart, as the WHATWG Encoding
// standard's UTF-8 decoder does.
std::string percent_decode_utf8(std::string_view text);

}  // namespace config
