// The record of known installations and its pure rules: the normal form of an
// installation address, which installation a page belongs to, and the four
// changes of the record. Nothing here touches files, locks or webviews.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "url/url.h"

namespace installations {

// An installation address in normal form: scheme "://" host, the port only
// where it is not the scheme's default, then the path without trailing "/".
// Only absolute http and https addresses with a host have one; surrounding
// Unicode white space is ignored. Nothing for every other text.
std::optional<std::string> normalize(std::string_view text);

struct Installations {
  // Installation addresses, front first. The changes below keep the entries
  // they add in normal form and unique; a record read from a file is used as
  // it stands (any form, duplicates, `last` or `standard` outside the list).
  std::vector<std::string> list;
  std::optional<std::string> last;
  std::optional<std::string> standard;

  // The first entry, front first, with the page's origin whose path is "/"
  // or a plain byte prefix of the page's path (not bound to path segments:
  // "/app" owns "/apple"). Entries that do not parse are passed over. The
  // pointer is valid while the record is unchanged.
  const std::string* owner(const url::Url& page) const;

  // Moves the normal form of the text to the front (dropping every equal
  // entry) and makes it `last`. Answers the normal form, or nothing (and
  // changes nothing) when the text has none.
  std::optional<std::string> remember(std::string_view text);

  // Appends the normal form of the text unless it is already an entry.
  void learn(std::string_view text);

  // Removes every entry byte-equal to the text as passed (no normalising) and
  // clears `last` and `standard` where they are equal to it.
  void forget(std::string_view text);

  // `standard` becomes the text when it is an entry of the list; in every
  // other case (nothing, or a text not in the list) `standard` is cleared.
  void set_standard(std::optional<std::string_view> text);

  friend bool operator==(const Installations&, const Installations&) = default;
};

}  // namespace installations

using installations::Installations;
