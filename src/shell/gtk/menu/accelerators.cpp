// Translation of accelerators into GTK's accelerator names. Modifier and key
// names are compared without regard to letter case.
#include "shell/gtk/menu/accelerators.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <optional>
#include <utility>
#include <vector>

namespace shell::gtk {
namespace {

std::string lower(std::string_view text) {
  std::string result(text);
  std::transform(result.begin(), result.end(), result.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return result;
}

std::optional<std::string_view> modifier(std::string_view name) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 10> modifiers{{
      {"cmdorctrl", "<Control>"},
      {"commandorcontrol", "<Control>"},
      {"ctrl", "<Control>"},
      {"control", "<Control>"},
      {"cmd", "<Super>"},
      {"command", "<Super>"},
      {"super", "<Super>"},
      {"shift", "<Shift>"},
      {"alt", "<Alt>"},
      {"option", "<Alt>"},
  }};
  const std::string wanted = lower(name);
  for (const auto& [text, gtk_name] : modifiers)
    if (text == wanted) return gtk_name;
  return std::nullopt;
}

std::optional<std::string> key(std::string_view name) {
  if (name.size() == 1) {
    const unsigned char c = static_cast<unsigned char>(name[0]);
    if (std::isalnum(c)) return std::string(1, static_cast<char>(std::tolower(c)));
    static constexpr std::array<std::pair<char, std::string_view>, 12> punctuation{{
        {'=', "equal"},
        {'-', "minus"},
        {'[', "bracketleft"},
        {']', "bracketright"},
        {',', "comma"},
        {'.', "period"},
        {'/', "slash"},
        {';', "semicolon"},
        {'\'', "apostrophe"},
        {'`', "grave"},
        {'\\', "backslash"},
        {'+', "plus"},
    }};
    for (const auto& [character, gtk_name] : punctuation)
      if (character == name[0]) return std::string(gtk_name);
    return std::nullopt;
  }
  const std::string wanted = lower(name);
  if (wanted.size() <= 3 && wanted[0] == 'f' &&
      std::all_of(wanted.begin() + 1, wanted.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    const int number = std::stoi(wanted.substr(1));
    if (number >= 1 && number <= 24) return "F" + std::to_string(number);
    return std::nullopt;
  }
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 17> named{{
      {"plus", "plus"},
      {"space", "space"},
      {"tab", "Tab"},
      {"enter", "Return"},
      {"return", "Return"},
      {"escape", "Escape"},
      {"esc", "Escape"},
      {"backspace", "BackSpace"},
      {"delete", "Delete"},
      {"home", "Home"},
      {"end", "End"},
      {"pageup", "Page_Up"},
      {"pagedown", "Page_Down"},
      {"up", "Up"},
      {"down", "Down"},
      {"left", "Left"},
      {"right", "Right"},
  }};
  for (const auto& [text, gtk_name] : named)
    if (text == wanted) return std::string(gtk_name);
  return std::nullopt;
}

}  // namespace

common::Result<std::string> gtk_accelerator(std::string_view accelerator) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t plus = accelerator.find('+', start);
    if (plus == std::string_view::npos) {
      parts.push_back(accelerator.substr(start));
      break;
    }
    parts.push_back(accelerator.substr(start, plus - start));
    start = plus + 1;
  }
  // "CmdOrCtrl++" names the "+" key itself: the split leaves two empty parts.
  if (parts.size() >= 2 && parts.back().empty() && parts[parts.size() - 2].empty()) {
    parts.pop_back();
    parts.back() = "+";
  }

  const auto invalid = [&](std::string_view why) {
    return common::Error{"invalid accelerator \"" + std::string(accelerator) +
                         "\": " + std::string(why)};
  };
  std::string result;
  for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
    auto name = modifier(parts[i]);
    if (!name) return invalid("unknown modifier \"" + std::string(parts[i]) + "\"");
    if (result.find(*name) == std::string::npos) result += *name;
  }
  if (parts.back().empty()) return invalid("no key");
  auto key_name = key(parts.back());
  if (!key_name) return invalid("unknown key \"" + std::string(parts.back()) + "\"");
  return result + *key_name;
}

}  // namespace shell::gtk
