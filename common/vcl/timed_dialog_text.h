// The message dialog's kinds, buttons and countdown texts, independent of the window.
#ifndef NOMIKU_COMMON_VCL_TIMED_DIALOG_TEXT_H_
#define NOMIKU_COMMON_VCL_TIMED_DIALOG_TEXT_H_

#include <cstdint>
#include <initializer_list>
#include <string>

namespace nomiku {

// Icon and caption of a message dialog.
enum TMsgDlgType : int {
  mtWarning = 0,
  mtError = 1,
  mtInformation = 2,
  mtConfirmation = 3,
  mtCustom = 4
};

// Button kinds, in the order the dialog shows them.
enum TMsgDlgBtn : int {
  mbYes = 0,
  mbNo = 1,
  mbOK = 2,
  mbCancel = 3,
  mbAbort = 4,
  mbRetry = 5,
  mbIgnore = 6,
  mbAll = 7,
  mbNoToAll = 8,
  mbYesToAll = 9,
  mbHelp = 10,
  mbClose = 11,
};
inline constexpr int kButtonKindCount = 12;

// A set of button kinds, one bit per kind.
using TMsgDlgButtons = uint16_t;
constexpr TMsgDlgButtons MsgDlgButtons(std::initializer_list<TMsgDlgBtn> kinds) {
  TMsgDlgButtons set = 0;
  for (TMsgDlgBtn kind : kinds) set = static_cast<TMsgDlgButtons>(set | (1u << kind));
  return set;
}
constexpr bool HasButton(TMsgDlgButtons set, int kind) {
  return kind >= 0 && kind < kButtonKindCount && (set & (1u << kind)) != 0;
}

// Modal results.
inline constexpr int mrNone = 0;
inline constexpr int mrOk = 1;
inline constexpr int mrCancel = 2;

// The modal result of each button kind, indexed by kind.
inline constexpr int kButtonModalResults[kButtonKindCount] = {6, 7,  1,  2,  3, 4,
                                                              5, 12, 13, 14, 9, 8};
// kButtonModalResults[kind]; 0 for an ordinal outside the table.
int ModalResultOfButton(int kind);

// The caption of a button kind, in English or in Japanese (with the access key as Windows
// writes it there, "再試行(&R)"); empty for a kind outside the table.
std::u16string ButtonCaption(int kind, bool japanese);
// The caption of a dialog type (mtWarning to mtConfirmation); empty for another type.
std::u16string TypeCaption(TMsgDlgType dlgType, bool japanese);

// The notice appended to the text of a dialog that closes itself after `seconds`.
std::u16string CountdownNotice(unsigned seconds, bool japanese);
// The caption while the countdown runs: base + " (remain N sec)".
std::u16string CountdownCaption(const std::u16string& baseCaption, uint32_t remainingSeconds);
// Whole seconds left, (start + 500 + timeoutMs - now) / 1000 in unsigned 32-bit arithmetic.
uint32_t RemainingSeconds(uint32_t start, uint32_t timeoutMs, uint32_t now);

}  // namespace nomiku

#endif  // NOMIKU_COMMON_VCL_TIMED_DIALOG_TEXT_H_
