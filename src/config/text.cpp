// Percent-decoding with UTF-8 repair.
#include "config/text.h"

#include "url/percent_encoding.h"

namespace config {

std::string percent_decode_utf8(std::string_view text) {
  return url::valid_utf8(url::percent_decode(text));
}

}  // namespace config
