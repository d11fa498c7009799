// Translation of accelerators into GTK's accelerator names, and of pointer
// gestures into their kind and modifiers. Modifier and key names are
// compared without regard to letter case.
#include "shell/gtk/menu/accelerators.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <optional>
#include <utility>
#include <vector>

namespace shell::gtk {
namespace {

// Each byte is passed to tolower as unsigned char, so bytes above 127 are well defined.
std::string lower(std::string_view text) {
  std::string result(text);
  std::transform(result.begin(), result.end(), result.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return result;
}

// Matches case-insensitively, so "CmdOrCtrl", "CMDORCTRL" and "cmdorctrl" all give "<Control>".
// Several spellings share one GTK name.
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
  // A single character is taken as written: a letter or digit becomes its lower case ("O" gives
  // "o"), and punctuation becomes its GTK key name ("=" gives "equal").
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
  // The keypad's keys, which GTK tells apart from the main keyboard's.
  if (wanted.size() == 7 && wanted.starts_with("numpad") && wanted[6] >= '0' && wanted[6] <= '9')
    return "KP_" + std::string(1, wanted[6]);
  // Function keys: "F12" is lowered to "f12", and its one or two digits give 12, hence "F12". "F0"
  // and "F25" fail. A one-letter "f" never gets here, because single characters return earlier.
  if (wanted.size() <= 3 && wanted[0] == 'f' &&
      std::all_of(wanted.begin() + 1, wanted.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    const int number = std::stoi(wanted.substr(1));
    if (number >= 1 && number <= 24) return "F" + std::to_string(number);
    return std::nullopt;
  }
  // Multi-character names are matched after lowering, so "PageUp" gives "Page_Up" and both "Esc"
  // and "Escape" give "Escape".
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 19> named{{
      {"plus", "plus"},
      {"numpadadd", "KP_Add"},
      {"numpadsubtract", "KP_Subtract"},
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

// The parts between the "+" signs; "CmdOrCtrl++" names the "+" key itself,
// where the split leaves two empty parts.
std::vector<std::string_view> split(std::string_view accelerator) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  // Each "+" ends a part: "Ctrl+Shift+O" gives "Ctrl", "Shift" and "O". An empty text gives one
  // empty part.
  for (;;) {
    const std::size_t plus = accelerator.find('+', start);
    if (plus == std::string_view::npos) {
      parts.push_back(accelerator.substr(start));
      break;
    }
    parts.push_back(accelerator.substr(start, plus - start));
    start = plus + 1;
  }
  // Only a trailing pair of empty parts merges. A lone "+" splits into two empty parts and becomes
  // the single part "+", which key() turns into "plus".
  if (parts.size() >= 2 && parts.back().empty() && parts[parts.size() - 2].empty()) {
    parts.pop_back();
    parts.back() = "+";
  }
  return parts;
}

common::Error invalid(std::string_view accelerator, std::string_view why) {
  return common::Error{"invalid accelerator \"" + std::string(accelerator) + "\": " +
                       std::string(why)};
}

std::optional<PointerGesture::Kind> gesture_kind(std::string_view name) {
  static constexpr std::array<std::pair<std::string_view, PointerGesture::Kind>, 4> gestures{{
      {"mouseback", PointerGesture::Kind::back_button},
      {"mouseforward", PointerGesture::Kind::forward_button},
      {"wheelup", PointerGesture::Kind::wheel_up},
      {"wheeldown", PointerGesture::Kind::wheel_down},
  }};
  const std::string wanted = lower(name);
  for (const auto& [text, kind] : gestures)
    if (text == wanted) return kind;
  return std::nullopt;
}

// Maps GTK modifier names back to bits. modifier() only returns these four names, so 0 is never
// reached from it.
unsigned modifier_bit(std::string_view gtk_name) {
  if (gtk_name == "<Control>") return CONTROL;
  if (gtk_name == "<Shift>") return SHIFT;
  if (gtk_name == "<Alt>") return ALT;
  if (gtk_name == "<Super>") return SUPER;
  return 0;
}

}  // namespace

// The parts before the last are modifiers, kept in the order written and each added once.
// "CmdOrCtrl+Shift+O" gives "<Control><Shift>o", and "Ctrl+Control+O" gives "<Control>o". The
// split always yields at least one part, so parts.back() is valid.
common::Result<std::string> gtk_accelerator(std::string_view accelerator) {
  const std::vector<std::string_view> parts = split(accelerator);
  std::string result;
  for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
    auto name = modifier(parts[i]);
    if (!name) return invalid(accelerator, "unknown modifier \"" + std::string(parts[i]) + "\"");
    if (result.find(*name) == std::string::npos) result += *name;
  }
  // A trailing "+" with no key, as in "Ctrl+", leaves the last part empty.
  if (parts.back().empty()) return invalid(accelerator, "no key");
  auto key_name = key(parts.back());
  if (!key_name) return invalid(accelerator, "unknown key \"" + std::string(parts.back()) + "\"");
  return result + *key_name;
}

// The last part is checked first. Anything that is not a gesture returns nothing, with its
// modifiers left unchecked for gtk_accelerator to judge.
std::optional<common::Result<PointerGesture>> pointer_gesture(std::string_view accelerator) {
  const std::vector<std::string_view> parts = split(accelerator);
  auto kind = gesture_kind(parts.back());
  if (!kind) return std::nullopt;
  PointerGesture gesture{*kind, 0};
  for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
    auto name = modifier(parts[i]);
    if (!name) return invalid(accelerator, "unknown modifier \"" + std::string(parts[i]) + "\"");
    // Bits are ORed, so a repeated modifier is harmless. "Ctrl+Shift+WheelUp" gives wheel_up with
    // modifiers CONTROL|SHIFT, which is 3.
    gesture.modifiers |= modifier_bit(*name);
  }
  return gesture;
}

}  // namespace shell::gtk
