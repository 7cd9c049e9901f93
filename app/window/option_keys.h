// Section and keys of the main window's options in the settings file.
#ifndef NOMIKU_APP_WINDOW_OPTION_KEYS_H_
#define NOMIKU_APP_WINDOW_OPTION_KEYS_H_

namespace nomiku {

inline constexpr char16_t kOptionSection[] = u"Option";
// The window stays on top of other windows, 1 on.
inline constexpr char16_t kStayOnTopKey[] = u"StayOnTop";
// The rounding rule of the digit box: 0 四捨五入, 1 切り捨て, 2 切り上げ (RoundingRule).
inline constexpr char16_t kRoundingKey[] = u"Rounding";
// The degree mode, 1 on.
inline constexpr char16_t kDegreesKey[] = u"Degrees";
// 履歴を保存, 1 on: the history is kept in its file between runs.
inline constexpr char16_t kKeepHistoryKey[] = u"KeepHistory";

}  // namespace nomiku

#endif  // NOMIKU_APP_WINDOW_OPTION_KEYS_H_
