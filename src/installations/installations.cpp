// Normal form of installation addresses, ownership of pages and the changes
// of the record.
#include "installations/installations.h"

#include <algorithm>

namespace installations {
namespace {

// The code points with the Unicode White_Space property, UTF-8 encoded. The
// URL parser trims only ASCII controls and blanks; a no-break space or an
// ideographic space pasted around an address must go as well.
constexpr std::string_view kWhiteSpace[] = {
    "\t",           "\n",           "\v",           "\f",           "\r",           " ",
    "\xC2\x85",     "\xC2\xA0",     "\xE1\x9A\x80", "\xE2\x80\x80", "\xE2\x80\x81", "\xE2\x80\x82",
    "\xE2\x80\x83", "\xE2\x80\x84", "\xE2\x80\x85", "\xE2\x80\x86", "\xE2\x80\x87", "\xE2\x80\x88",
    "\xE2\x80\x89", "\xE2\x80\x8A", "\xE2\x80\xA8", "\xE2\x80\xA9", "\xE2\x80\xAF", "\xE2\x81\x9F",
    "\xE3\x80\x80",
};

std::string_view trim_white_space(std::string_view text) {
  // Passes repeat until one removes nothing, because stripping one space can expose another that
  // comes earlier in the table. For "\xC2\xA0 x", the first pass removes only the no-break space,
  // and the second removes " ".
  for (bool trimmed = true; trimmed && !text.empty();) {
    trimmed = false;
    for (std::string_view space : kWhiteSpace) {
      if (text.starts_with(space)) {
        text.remove_prefix(space.size());
        trimmed = true;
      }
      if (text.ends_with(space)) {
        text.remove_suffix(space.size());
        trimmed = true;
      }
    }
  }
  return text;
}

}  // namespace

std::optional<std::string> normalize(std::string_view text) {
  std::optional<url::Url> parsed = url::parse(trim_white_space(text));
  if (!parsed) return std::nullopt;
  if (parsed->scheme() != "https" && parsed->scheme() != "http") return std::nullopt;
  // A parsed host whose serialized form is empty is refused as well, so every normal form names a
  // host.
  if (!parsed->host() || parsed->host()->serialized.empty()) return std::nullopt;

  std::string path = parsed->pathname();
  while (path.ends_with('/')) path.pop_back();
  return parsed->origin().serialize() + path;
}

const std::string* Installations::owner(const url::Url& page) const {
  const url::Origin page_origin = page.origin();
  const std::string page_path = page.pathname();
  for (const std::string& entry : list) {
    std::optional<url::Url> parsed = url::parse(entry);
    if (!parsed || !url::same_origin(parsed->origin(), page_origin)) continue;
    const std::string entry_path = parsed->pathname();
    // A normalized entry with an empty path parses back with path "/", so it owns every page of
    // its origin.
    if (entry_path == "/" || page_path.starts_with(entry_path)) return &entry;
  }
  return nullptr;
}

std::optional<std::string> Installations::remember(std::string_view text) {
  std::optional<std::string> normal = normalize(text);
  if (!normal) return std::nullopt;
  // Erasing every equal entry before inserting at the front keeps the entry unique: for the list
  // [a, b, a], remembering a gives [a, b].
  std::erase(list, *normal);
  list.insert(list.begin(), *normal);
  last = *normal;
  return normal;
}

void Installations::learn(std::string_view text) {
  std::optional<std::string> normal = normalize(text);
  // Unlike remember, learn neither moves an existing entry nor touches `last`.
  if (!normal || std::ranges::find(list, *normal) != list.end()) return;
  list.push_back(std::move(*normal));
}

void Installations::forget(std::string_view text) {
  // The comparison is byte for byte without normalizing, so the same address written in another
  // form removes nothing.
  std::erase(list, text);
  if (last == text) last.reset();
  if (standard == text) standard.reset();
}

void Installations::set_standard(std::optional<std::string_view> text) {
  // A text not found in the list clears `standard` instead of being stored.
  if (text && std::ranges::find(list, *text) != list.end()) {
    standard = std::string(*text);
  } else {
    standard.reset();
  }
}

}  // namespace installations
