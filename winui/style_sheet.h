// The colour sheet of a window style, read from the text carried in the program's resources.
//
// The text is UTF-8, one "key = value" pair a line; blank lines and lines starting with "#"
// or ";" are ignored. The first non-comment line must be "nomiku-style 1". Colours are written
// "#RRGGBB". Every colour key must be present, so that a style never leaves a part unpainted.
#ifndef NOMIKU_WINUI_STYLE_SHEET_H_
#define NOMIKU_WINUI_STYLE_SHEET_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace winui {

// A colour as 0xRRGGBB.
using Rgb = std::uint32_t;

struct StyleSheet {
  std::u16string name;
  bool dark = false;
  Rgb window = 0;       // form background
  Rgb window_text = 0;  // labels, check box text
  Rgb edit = 0;         // edit, combo and number box background
  Rgb edit_text = 0;
  Rgb edit_disabled = 0;  // background of a disabled edit
  Rgb disabled_text = 0;
  Rgb list = 0;  // list box background
  Rgb list_text = 0;
  Rgb highlight = 0;  // selected list entry, focused edit border
  Rgb highlight_text = 0;
  Rgb button = 0;
  Rgb button_pressed = 0;
  Rgb button_text = 0;
  Rgb button_border = 0;
  Rgb default_border = 0;  // border of the default button
  Rgb border = 0;          // border of edits and lists
  Rgb menu = 0;
  Rgb menu_text = 0;
  Rgb menu_highlight = 0;
  Rgb menu_highlight_text = 0;
  Rgb hint = 0;
  Rgb hint_text = 0;
  Rgb scroll_track = 0;  // scroll bar background
  Rgb scroll_thumb = 0;  // scroll bar thumb and arrows
};

// Parses a style text; nullopt when the header, the name or any colour is missing or malformed.
std::optional<StyleSheet> ParseStyleSheet(std::string_view text);

}  // namespace winui

#endif  // NOMIKU_WINUI_STYLE_SHEET_H_
