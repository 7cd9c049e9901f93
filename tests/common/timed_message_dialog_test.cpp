// The timed message dialog on a real window (Windows build, run under Wine with a display).
#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "common/rtl/environment_folders.h"
#include "common/text/wide_text.h"
#include "common/vcl/timed_message_dialog.h"

namespace nomiku {
namespace {

std::u16string WindowText(HWND window) {
  // The buffer starts zeroed, so a failed read gives an empty text. Texts longer than 511
  // characters are cut.
  wchar_t buffer[512] = {};
  ::GetWindowTextW(window, buffer, 512);
  return FromWide(buffer);
}

// Watches the dialog from another thread, as a user or a test driver would: records every
// caption it sees until the dialog closes and runs `act` on it `delayMs` after it appeared.
class DialogWatcher {
 public:
  template <typename Action>
  DialogWatcher(DWORD delayMs, Action act)
      : thread_([this, delayMs, act] {
          HWND dialog = nullptr;
          // Up to 500 tries 10 ms apart, so about 5 s. If no visible dialog turns up, the thread
          // ends without captions and without running the action, and the test fails on its checks
          // instead of hanging here.
          for (int i = 0; i < 500 && dialog == nullptr; ++i) {
            dialog = ::FindWindowW(kMessageDialogClassName, nullptr);
            if (dialog == nullptr || !::IsWindowVisible(dialog)) {
              dialog = nullptr;
              ::Sleep(10);
            }
          }
          if (dialog == nullptr) return;
          const DWORD appeared = ::GetTickCount();
          bool acted = false;
          while (::IsWindow(dialog) && ::IsWindowVisible(dialog)) {
            const std::u16string caption = WindowText(dialog);
            // Polling every 20 ms sees the same caption many times, so only a change from the last
            // recorded one is added. Empty captions are skipped.
            if (!caption.empty() && (captions_.empty() || captions_.back() != caption)) {
              captions_.push_back(caption);
            }
            // The unsigned difference stays right when the tick counter wraps. The flag makes the
            // action run once, even if the dialog stays open afterwards.
            if (!acted && ::GetTickCount() - appeared >= delayMs) {
              acted = true;
              act(dialog);
            }
            ::Sleep(20);
          }
        }) {}
  ~DialogWatcher() { Join(); }
  // Call this before reading Captions() or variables that the action writes, because the thread
  // may still be changing them. A second call does nothing, so the destructor can join again after
  // a test already has.
  void Join() {
    if (thread_.joinable()) thread_.join();
  }
  const std::vector<std::u16string>& Captions() const { return captions_; }

 private:
  std::vector<std::u16string> captions_;
  // Declared last because members are built in declaration order: the thread starts in the
  // initializer list and uses captions_ at once.
  std::thread thread_;
};

// Walks the dialog's Static children and returns the first one that has text, passing over those
// without, or null if none has.
HWND MessageLabel(HWND dialog) {
  HWND child = nullptr;
  while ((child = ::FindWindowExW(dialog, child, L"Static", nullptr)) != nullptr) {
    if (::GetWindowTextLengthW(child) > 0) return child;
  }
  return nullptr;
}

TEST(TimedMessageDialogTest, ExpiryAnswersWithTheDefaultButton) {
  struct Case {
    TMsgDlgButtons buttons;
    TMsgDlgBtn defaultButton;
    int expected;
  };
  const Case cases[] = {{MsgDlgButtons({mbOK, mbCancel}), mbOK, 1},
                        {MsgDlgButtons({mbHelp, mbCancel}), mbHelp, 9}};
  for (const Case& c : cases) {
    std::u16string text;
    // The variables an action captures are declared before the watcher, so they are destroyed
    // after its destructor has joined the thread.
    DialogWatcher watcher(0, [&](HWND dialog) { text = WindowText(MessageLabel(dialog)); });
    const DWORD start = ::GetTickCount();
    EXPECT_EQ(ShowTimedMessageDialog(u"Question", mtInformation, c.buttons, c.defaultButton,
                                     nullptr, 1, true),
              c.expected);
    const DWORD elapsed = ::GetTickCount() - start;
    watcher.Join();
    // A countdown of 1 still shows "remain 0 sec" before it expires, so the dialog has to last
    // clearly longer than one second.
    EXPECT_GE(elapsed, 1500u);
    EXPECT_LT(elapsed, 5000u);
    EXPECT_EQ(text, u"Question" + CountdownNotice(1, IsJapaneseUserLocale()));
    // Stops the test here if nothing was seen, since back() on an empty vector is undefined.
    ASSERT_FALSE(watcher.Captions().empty());
    EXPECT_EQ(watcher.Captions().back(), u"Information (remain 0 sec)");
  }
}

TEST(TimedMessageDialogTest, CaptionShowsTheSecondsLeft) {
  DialogWatcher watcher(0, [](HWND) {});
  EXPECT_EQ(ShowTimedMessageDialog(u"Wait", mtConfirmation, MsgDlgButtons({mbYes, mbNo}), mbNo,
                                   nullptr, 3, false),
            7);
  watcher.Join();
  const std::vector<std::u16string> expected = {
      u"Confirm (remain 3 sec)", u"Confirm (remain 2 sec)", u"Confirm (remain 1 sec)",
      u"Confirm (remain 0 sec)"};
  // The first caption may be seen before the worker's first change.
  std::vector<std::u16string> seen = watcher.Captions();
  if (!seen.empty() && seen.front() == u"Confirm") seen.erase(seen.begin());
  EXPECT_EQ(seen, expected);
}

TEST(TimedMessageDialogTest, UserAnswerWinsOverTheCountdown) {
  DWORD clicked = 0;
  DialogWatcher watcher(200, [&](HWND dialog) {
    // The time is taken at the click, so slow creation of the dialog does not count against the
    // limit below.
    clicked = ::GetTickCount();
    ::PostMessageW(::FindWindowExW(dialog, nullptr, L"Button", L"Cancel"), BM_CLICK, 0, 0);
  });
  EXPECT_EQ(
      TimedMessageDlgAtCursor(u"Copy?", mtInformation, MsgDlgButtons({mbOK, mbCancel}), mbOK, 10),
      2);
  // Well before the countdown of 10 s (hiding a window costs Wine about 2 s without a window
  // manager).
  EXPECT_LT(::GetTickCount() - clicked, 5000u);
}

TEST(TimedMessageDialogTest, WithoutCountdownNothingChangesUntilClosed) {
  // The dialog stays open for 1.5 s, longer than one countdown second, so a caption that started
  // counting would be recorded as a second entry. Closing it answers 2, the same as Cancel,
  // although OK is its only button.
  DialogWatcher watcher(1500, [](HWND dialog) { ::PostMessageW(dialog, WM_CLOSE, 0, 0); });
  EXPECT_EQ(
      TimedMessageDlg(u"Cannot open registry key.", mtError, MsgDlgButtons({mbOK}), nullptr, 0), 2);
  watcher.Join();
  EXPECT_EQ(watcher.Captions(), std::vector<std::u16string>{u"Error"});
}

TEST(TimedMessageDialogTest, JapaneseDialogHasJapaneseCaptionAndButtons) {
  const struct {
    bool japanese;
    std::u16string caption;
    std::vector<std::u16string> buttons;
  } cases[] = {{false, u"Error", {u"Cancel", u"&Retry"}},
               {true, u"エラー", {u"キャンセル", u"再試行(&R)"}}};
  for (const auto& c : cases) {
    std::vector<std::u16string> buttons;
    DialogWatcher watcher(100, [&](HWND dialog) {
      HWND child = nullptr;
      // Passing the previous child back in continues the search after it, so the texts arrive in
      // the dialog's child order: Cancel before Retry, although the set names Retry first.
      while ((child = ::FindWindowExW(dialog, child, L"Button", nullptr)) != nullptr) {
        buttons.push_back(WindowText(child));
      }
      ::PostMessageW(dialog, WM_CLOSE, 0, 0);
    });
    ShowTimedMessageDialog(u"x", mtError, MsgDlgButtons({mbRetry, mbCancel}), mbRetry, nullptr, 0,
                           false, c.japanese);
    watcher.Join();
    EXPECT_EQ(watcher.Captions(), std::vector<std::u16string>{c.caption});
    EXPECT_EQ(buttons, c.buttons);
  }
}

TEST(TimedMessageDialogTest, AtCursorNearTheRightEdgeStaysOnTheMonitor) {
  RECT work = {};
  ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  ::SetCursorPos(work.right - 5, work.top + 50);
  // Filled by the watcher thread, so it is read only after Join.
  RECT bounds = {};
  DialogWatcher watcher(0, [&](HWND dialog) {
    ::GetWindowRect(dialog, &bounds);
    ::PostMessageW(::FindWindowExW(dialog, nullptr, L"Button", L"OK"), BM_CLICK, 0, 0);
  });
  EXPECT_EQ(TimedMessageDlgAtCursor(u"Edge", mtWarning, MsgDlgButtons({mbOK}), mbOK, 0), 1);
  watcher.Join();
  EXPECT_LE(bounds.right, work.right);
  EXPECT_GE(bounds.left, work.left);
  // A zeroed rectangle could pass both edge checks, so the width also proves that the bounds were
  // really read. With the cursor 5 pixels from the edge, a dialog this wide placed there unmoved
  // would stick out.
  EXPECT_GT(bounds.right - bounds.left, 50);
}

}  // namespace
}  // namespace nomiku
