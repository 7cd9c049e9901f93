#include "app/window/keypad_layout.h"

#include <cstddef>

#include "engine/include/vexal_names.h"

namespace nomiku {
namespace {

// The caption of a function's key: its name in the library and "()".
struct CallCaption {
  char16_t text[16] = {};
};
constexpr CallCaption CaptionOfCall(vexal::FunctionRow row) {
  CallCaption caption;
  size_t i = 0;
  for (char16_t c : vexal::kFunctionNames[row]) caption.text[i++] = c;
  caption.text[i++] = u'(';
  caption.text[i] = u')';
  return caption;
}
constexpr CallCaption kExp = CaptionOfCall(vexal::kFunctionExp);
constexpr CallCaption kSqrt = CaptionOfCall(vexal::kFunctionSqrt);
constexpr CallCaption kLog = CaptionOfCall(vexal::kFunctionLog);
constexpr CallCaption kLog10 = CaptionOfCall(vexal::kFunctionLog10);
constexpr CallCaption kSin = CaptionOfCall(vexal::kFunctionSin);
constexpr CallCaption kAsin = CaptionOfCall(vexal::kFunctionAsin);
constexpr CallCaption kCos = CaptionOfCall(vexal::kFunctionCos);
constexpr CallCaption kAcos = CaptionOfCall(vexal::kFunctionAcos);
constexpr CallCaption kTan = CaptionOfCall(vexal::kFunctionTan);
constexpr CallCaption kAtan = CaptionOfCall(vexal::kFunctionAtan);

// The caption of a constant's key: its name in the library (the names end in a zero).
constexpr const char16_t* Constant(vexal::ConstantRow row) {
  return vexal::kConstantNames[row].data();
}

constexpr KeypadKey kKeys[] = {
    {31, 8, 36, 21, u"^", u"べき乗", u"べき乗"},
    {33, 32, 36, 21, u"||", u"絶対値", u"絶対値"},
    {34, 56, 36, 21, u"()", u"括弧", u"括弧"},
    {23, 84, 36, 21, Constant(vexal::kConstantPi), u"円周率(3.1416...)", u"円周率"},
    {28, 104, 36, 27, Constant(vexal::kConstantDeg), u"=π/180", u"度"},
    {29, 130, 36, 21, Constant(vexal::kConstantE), u"自然対数の底(2.7182....)", u"自然対数の底"},
    {36, 150, 36, 21, Constant(vexal::kConstantG), u"重力加速度(9.80665)", u"重力加速度"},
    {35, 170, 36, 21, Constant(vexal::kConstantT0), u"絶対温度(273.15)", u"絶対温度"},
    {37, 190, 36, 21, Constant(vexal::kConstantP0), u"大気圧(101325)", u"大気圧"},
    {27, 8, 64, 33, kExp.text, u"指数", u"指数関数"},
    {26, 44, 64, 41, kSqrt.text, u"平方根", u"平方根"},
    {24, 8, 88, 33, kLog.text, u"自然対数", u"自然対数"},
    {25, 44, 88, 41, kLog10.text, u"常用対数", u"常用対数"},
    {17, 8, 112, 33, kSin.text, u"サイン", u"サイン"},
    {20, 44, 112, 41, kAsin.text, u"逆サイン", u"逆サイン"},
    {18, 8, 136, 33, kCos.text, u"コサイン", u"コサイン"},
    {21, 44, 136, 41, kAcos.text, u"逆コサイン", u"逆コサイン"},
    {19, 8, 160, 33, kTan.text, u"タンジェント", u"タンジェント"},
    {22, 44, 160, 41, kAtan.text, u"逆タンジェント", u"逆タンジェント"},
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
