#include "common/vcl/timed_dialog_text.h"

#include "common/text/decimal_text.h"

namespace nomiku {

int ModalResultOfButton(int kind) {
  if (kind < 0 || kind >= kButtonKindCount) return mrNone;
  return kButtonModalResults[kind];
}

std::u16string CountdownNotice(unsigned seconds, bool japanese) {
  if (japanese) return u"\n\n" + DecimalText(seconds) + u"秒後に自動で閉じます";
  return u"\n\nThis dialog closes after " + DecimalText(seconds) + u" seconds.";
}

std::u16string CountdownCaption(const std::u16string& baseCaption, uint32_t remainingSeconds) {
  return baseCaption + u" (remain " + DecimalText(remainingSeconds) + u" sec)";
}

uint32_t RemainingSeconds(uint32_t start, uint32_t timeoutMs, uint32_t now) {
  return (start + 500u + timeoutMs - now) / 1000u;
}

}  // namespace nomiku
