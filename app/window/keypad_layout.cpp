#include "app/window/keypad_layout.h"

namespace nomiku {
namespace {

constexpr KeypadKey kKeys[] = {
    {31, 8, 36, 21, u"^", u"べき乗", u"べき乗"},
    {33, 32, 36, 21, u"||", u"絶対値", u"絶対値"},
    {34, 56, 36, 21, u"()", u"括弧", u"括弧"},
    {23, 84, 36, 21, u"pi", u"円周率(3.1416...)", u"円周率"},
    {28, 104, 36, 27, u"deg", u"=π/180", u"度"},
    {29, 130, 36, 21, u"e", u"自然対数の底(2.7182....)", u"自然対数の底"},
    {36, 150, 36, 21, u"g", u"重力加速度(9.80665)", u"重力加速度"},
    {35, 170, 36, 21, u"T0", u"絶対温度(273.15)", u"絶対温度"},
    {37, 190, 36, 21, u"P0", u"大気圧(101325)", u"大気圧"},
    {27, 8, 64, 33, u"exp()", u"指数", u"指数関数"},
    {26, 44, 64, 41, u"sqrt()", u"平方根", u"平方根"},
    {24, 8, 88, 33, u"log()", u"自然対数", u"自然対数"},
    {25, 44, 88, 41, u"log10()", u"常用対数", u"常用対数"},
    {17, 8, 112, 33, u"sin()", u"サイン", u"サイン"},
    {20, 44, 112, 41, u"asin()", u"逆サイン", u"逆サイン"},
    {18, 8, 136, 33, u"cos()", u"コサイン", u"コサイン"},
    {21, 44, 136, 41, u"acos()", u"逆コサイン", u"逆コサイン"},
    {19, 8, 160, 33, u"tan()", u"タンジェント", u"タンジェント"},
    {22, 44, 160, 41, u"atan()", u"逆タンジェント", u"逆タンジェント"},
    {13, 92, 64, 21, u"7", u"", u""},
    {14, 116, 64, 21, u"8", u"", u""},
    {15, 140, 64, 21, u"9", u"", u""},
    {16, 164, 64, 21, u"!", u"階乗", u"階乗"},
    {9, 92, 88, 21, u"4", u"", u""},
    {10, 116, 88, 21, u"5", u"", u""},
    {11, 140, 88, 21, u"6", u"", u""},
    {12, 164, 88, 21, u"/", u"割り算", u"割り算"},
    {5, 92, 112, 21, u"1", u"", u""},
    {6, 116, 112, 21, u"2", u"", u""},
    {7, 140, 112, 21, u"3", u"", u""},
    {8, 164, 112, 21, u"*", u"掛け算", u"掛け算"},
    {1, 92, 136, 21, u"0", u"", u""},
    {2, 116, 136, 21, u".", u"", u"小数点"},
    {3, 140, 136, 21, u"+", u"足し算", u"足し算"},
    {4, 164, 136, 21, u"-", u"引き算", u"引き算"},
    {30, 92, 160, 21, u"=", u"ユーザ定義変数代入", u"ユーザ定義変数代入"},
};

}  // namespace

std::span<const KeypadKey> KeypadKeys() { return kKeys; }

std::u16string KeypadCaption(const KeypadKey& key, char16_t decimal_separator) {
  if (key.number == kDecimalKeyNumber) return std::u16string(1, decimal_separator);
  return key.caption;
}

std::u16string KeypadMeaning(int number) {
  for (const KeypadKey& key : kKeys)
    if (key.number == number) return key.meaning;
  return {};
}

void NameKey(winui::TControl& key, const std::u16string& meaning, const std::u16string& typed) {
  const std::u16string caption = key.Text();
  key.SetAccessibleName(meaning.empty() ? caption : caption + u" " + meaning);
  key.Accessible().keyboard_shortcut = typed;
}

}  // namespace nomiku
