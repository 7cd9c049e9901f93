#include "winui/style_sheet.h"

#include <iterator>
#include <utility>

#include "common/text/trim_text.h"
#include "common/text/wide_text.h"

namespace winui {
namespace {

// Accepts exactly "#" and six hex digits in either case, so the value can't exceed 24 bits:
// "#1A2b3C" gives 0x1A2B3C.
std::optional<Rgb> ParseColour(std::string_view v) {
  if (v.size() != 7 || v[0] != '#') return std::nullopt;
  Rgb value = 0;
  for (char c : v.substr(1)) {
    int digit;
    if (c >= '0' && c <= '9') {
      digit = c - '0';
    } else if (c >= 'a' && c <= 'f') {
      digit = c - 'a' + 10;
    } else if (c >= 'A' && c <= 'F') {
      digit = c - 'A' + 10;
    } else {
      return std::nullopt;
    }
    value = value * 16 + static_cast<Rgb>(digit);
  }
  return value;
}

using ColourField = std::pair<std::string_view, Rgb StyleSheet::*>;
// A new colour needs an entry here as well as a StyleSheet member, and every style text must then
// supply it. The order is free, but the number of entries must stay below the bit width of
// unsigned, because ParseStyleSheet shifts by it.
constexpr ColourField kColourFields[] = {
    {"window", &StyleSheet::window},
    {"window_text", &StyleSheet::window_text},
    {"edit", &StyleSheet::edit},
    {"edit_text", &StyleSheet::edit_text},
    {"edit_disabled", &StyleSheet::edit_disabled},
    {"disabled_text", &StyleSheet::disabled_text},
    {"list", &StyleSheet::list},
    {"list_text", &StyleSheet::list_text},
    {"highlight", &StyleSheet::highlight},
    {"highlight_text", &StyleSheet::highlight_text},
    {"button", &StyleSheet::button},
    {"button_pressed", &StyleSheet::button_pressed},
    {"button_text", &StyleSheet::button_text},
    {"button_border", &StyleSheet::button_border},
    {"default_border", &StyleSheet::default_border},
    {"border", &StyleSheet::border},
    {"menu", &StyleSheet::menu},
    {"menu_text", &StyleSheet::menu_text},
    {"menu_highlight", &StyleSheet::menu_highlight},
    {"menu_highlight_text", &StyleSheet::menu_highlight_text},
    {"hint", &StyleSheet::hint},
    {"hint_text", &StyleSheet::hint_text},
    {"scroll_track", &StyleSheet::scroll_track},
    {"scroll_thumb", &StyleSheet::scroll_thumb},
};

}  // namespace

std::optional<StyleSheet> ParseStyleSheet(std::string_view text) {
  StyleSheet sheet;
  bool header_seen = false;
  bool name_seen = false;
  unsigned found = 0;  // one bit per colour field
  while (!text.empty()) {
    size_t end = text.find('\n');
    std::string_view line = nomiku::TrimControlChars(text.substr(0, end));
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (line.empty() || line[0] == '#' || line[0] == ';') continue;
    if (!header_seen) {
      if (line != "nomiku-style 1") return std::nullopt;
      header_seen = true;
      continue;
    }
    size_t eq = line.find('=');
    if (eq == std::string_view::npos) return std::nullopt;
    std::string_view key = nomiku::TrimControlChars(line.substr(0, eq));
    std::string_view value = nomiku::TrimControlChars(line.substr(eq + 1));
    if (key == "name") {
      if (value.empty()) return std::nullopt;
      sheet.name = nomiku::FromUtf8(value);
      name_seen = true;
      continue;
    }
    if (key == "dark") {
      if (value != "0" && value != "1") return std::nullopt;
      sheet.dark = value == "1";
      continue;
    }
    bool known = false;
    for (size_t i = 0; i < std::size(kColourFields); ++i) {
      if (kColourFields[i].first != key) continue;
      std::optional<Rgb> colour = ParseColour(value);
      if (!colour) return std::nullopt;
      sheet.*kColourFields[i].second = *colour;
      found |= 1u << i;
      known = true;
      break;
    }
    if (!known) return std::nullopt;
  }
  constexpr unsigned kAllFields = (1u << std::size(kColourFields)) - 1;
  if (!header_seen || !name_seen || (found & kAllFields) != kAllFields) return std::nullopt;
  return sheet;
}

}  // namespace winui
