#include "common/vcl/timed_dialog_text.h"

#include "common/text/decimal_text.h"

namespace nomiku {

int ModalResultOfButton(int kind) {
  if (kind < 0 || kind >= kButtonKindCount) return mrNone;
  return kButtonModalResults[kind];
}

std::u16string ButtonCaption(int kind, bool japanese) {
  static const char16_t* const kEnglish[kButtonKindCount] = {
      u"&Yes",    u"&No",  u"OK",         u"Cancel",      u"&Abort", u"&Retry",
      u"&Ignore", u"&All", u"N&o to All", u"Yes to &All", u"&Help",  u"&Close"};
  static const char16_t* const kJapanese[kButtonKindCount] = {
      u"はい(&Y)",         u"いいえ(&N)",     u"OK",         u"キャンセル",
      u"中止(&A)",         u"再試行(&R)",     u"無視(&I)",   u"すべて(&A)",
      u"すべていいえ(&O)", u"すべてはい(&A)", u"ヘルプ(&H)", u"閉じる(&C)"};
  if (kind < 0 || kind >= kButtonKindCount) return {};
  return japanese ? kJapanese[kind] : kEnglish[kind];
}

std::u16string TypeCaption(TMsgDlgType dlgType, bool japanese) {
  static const char16_t* const kEnglish[] = {u"Warning", u"Error", u"Information", u"Confirm"};
  static const char16_t* const kJapanese[] = {u"警告", u"エラー", u"情報", u"確認"};
  if (dlgType < mtWarning || dlgType > mtConfirmation) return {};
  return japanese ? kJapanese[dlgType] : kEnglish[dlgType];
}

std::u16string CountdownNotice(unsigned seconds, bool japanese) {
  if (japanese) return u"\n\n" + DecimalText(seconds) + u"秒後に自動で閉じます";
  return u"\n\nThis dialog closes after " + DecimalText(seconds) + u" seconds.";
}

std::u16string CountdownCaption(const std::u16string& baseCaption, uint32_t remainingSeconds) {
  return baseCaption + u" (remain " + DecimalText(remainingSeconds) + u" sec)";
}

uint32_t RemainingSeconds(uint32_t start, uint32_t timeoutMs, uint32_t now) {
  // With a 5000 ms timeout, 0 ms elapsed gives 5500 / 1000 = 5 and 501 ms gives 4; a counter
  // wrapping between start and now cancels out.
  return (start + 500u + timeoutMs - now) / 1000u;
}

}  // namespace nomiku
