/*
 * Runs the countdown of a dialog on a worker that talks to it only through posted messages. The
 * thread is created suspended, Start releases it, and an event serves both as stop request and as
 * interruptible sleep. The destructor signals that event and waits for the worker, so the object
 * outlives its thread.
 */
#include "common/vcl/message_dlg_thread.h"

#include "common/rtl/ticks.h"
#include "common/vcl/message_dialog_window.h"
#include "common/vcl/timed_dialog_text.h"

namespace nomiku {

TMessageDlgThread::TMessageDlgThread(HWND dialog, uint32_t timeoutMs, int expireResult)
    : dialog_(dialog), timeoutMs_(timeoutMs), expireResult_(expireResult) {
  // Manual reset, so the request stays visible to every later check. Without the event no thread
  // is created, and Start does nothing.
  terminateEvent_ = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (terminateEvent_ == nullptr) return;
  thread_ = ::CreateThread(nullptr, 0, &Run, this, CREATE_SUSPENDED, nullptr);
  if (thread_ != nullptr) ::SetThreadPriority(thread_, THREAD_PRIORITY_BELOW_NORMAL);
}

TMessageDlgThread::~TMessageDlgThread() {
  if (thread_ != nullptr) {
    Terminate();
    // A worker that was never started must still run to its end, or the wait would hang; it sees
    // the request in its first check and posts nothing.
    if (!started_) ::ResumeThread(thread_);
    ::WaitForSingleObject(thread_, INFINITE);
    ::CloseHandle(thread_);
  }
  if (terminateEvent_ != nullptr) ::CloseHandle(terminateEvent_);
}

void TMessageDlgThread::Start() {
  if (thread_ == nullptr || started_) return;
  started_ = true;
  ::ResumeThread(thread_);
}

void TMessageDlgThread::Terminate() {
  if (terminateEvent_ != nullptr) ::SetEvent(terminateEvent_);
}

DWORD WINAPI TMessageDlgThread::Run(void* parameter) {
  static_cast<TMessageDlgThread*>(parameter)->Execute();
  return 0;
}

bool TMessageDlgThread::Terminated(DWORD waitMs) const {
  return ::WaitForSingleObject(terminateEvent_, waitMs) == WAIT_OBJECT_0;
}

void TMessageDlgThread::Execute() {
  const uint32_t start = ::GetTickCount();
  if (Terminated(0)) return;
  uint32_t previous = start;
  for (;;) {
    // Compares the time taken before the last wait: with 3000 ms, the expiry is posted about 4000
    // ms after the start, while a timeout of 0 expires without any countdown message.
    if (TicksElapsed(previous, start) >= timeoutMs_) {
      // The dialog's own thread sets the result, whatever else is queued for the dialog.
      ::PostMessageW(dialog_, kDialogExpireMessage, static_cast<WPARAM>(expireResult_), 0);
      return;
    }
    const uint32_t now = ::GetTickCount();
    ::PostMessageW(dialog_, kDialogCountdownMessage,
                   static_cast<WPARAM>(RemainingSeconds(start, timeoutMs_, now)), 0);
    if (Terminated(1000)) return;
    previous = now;
  }
}

}  // namespace nomiku
