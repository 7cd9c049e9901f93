/*
 * Turns an error kind and a language identifier into a fixed sentence, by indexing a constant
 * table whose rows pair English with Japanese. Nothing is allocated or changed, so the pointer
 * returned stays valid for the program's life and the caller must not free it.
 */
#include "error_texts.h"

#include "vexal.h"

namespace vexal {

namespace {

struct ErrorSentences {
  const char16_t* english;
  const char16_t* japanese;
};

// By kind, from VEXAL_OK to VEXAL_ERROR_BAD_CALL.
constexpr ErrorSentences kSentences[] = {
    {u"No error.", u"エラーはありません"},
    {u"The expression is empty.", u"式が空です"},
    {u"This character cannot be read here.", u"この文字はここでは使えません"},
    {u"This name is not defined.", u"名前が定義されていません"},
    {u"This operator has no operand.", u"被演算子がありません"},
    {u"Two numbers stand with only blanks between them.", u"数と数の間が空白だけです"},
    {u"The closing bracket is missing.", u"閉じる括弧がありません"},
    {u"This closing bracket has no opening one.", u"開く括弧がありません"},
    {u"The function has no argument.", u"関数の引数がありません"},
    {u"Division by zero.", u"0で割っています"},
    {u"Outside the domain of the function.", u"関数の定義域の外です"},
    {u"The result is beyond the range of numbers.", u"結果が数の範囲を超えています"},
    {u"The expression is nested too deeply.", u"入れ子が深すぎます"},
    {u"The number is malformed.", u"数の書き方が正しくありません"},
    {u"Not enough memory.", u"メモリが足りません"},
    {u"The call is not valid: unknown flags or no text.", u"呼び出しが正しくありません"},
};
// Ties the row count to the last kind, so a kind added at the end without its sentences stops the
// build. Only the count is checked: rows in the wrong order would still compile.
static_assert(sizeof(kSentences) / sizeof(kSentences[0]) == VEXAL_ERROR_BAD_CALL + 1);

constexpr ErrorSentences kUnknownKind = {u"Unknown error.", u"不明なエラーです"};

constexpr int kLangJapanese = 0x11;

}  // namespace

const char16_t* ErrorText(int kind, int language_id) {
  // The range test comes before the indexing, so a negative or too large kind never reads outside
  // the table.
  const ErrorSentences& sentences =
      kind >= VEXAL_OK && kind <= VEXAL_ERROR_BAD_CALL ? kSentences[kind] : kUnknownKind;
  // The primary language is the low ten bits of a language identifier.
  return (language_id & 0x3FF) == kLangJapanese ? sentences.japanese : sentences.english;
}

}  // namespace vexal
