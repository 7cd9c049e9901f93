// The countdown of a timed message dialog, on a worker thread of its own.
#ifndef NOMIKU_COMMON_VCL_MESSAGE_DLG_THREAD_H_
#define NOMIKU_COMMON_VCL_MESSAGE_DLG_THREAD_H_

#include <windows.h>

#include <cstdint>

namespace nomiku {

// Shows the seconds left in the dialog's caption once a second and, when `timeoutMs` has run
// out, ends the dialog with `expireResult`. The worker only posts messages to the dialog, so it
// never waits for the dialog's thread; the dialog's thread owns this object and ends the worker
// with Terminate before it destroys the dialog.
class TMessageDlgThread {
 public:
  TMessageDlgThread(HWND dialog, uint32_t timeoutMs, int expireResult);
  // Asks the worker to stop and waits for it (at once: its sleeps wake on the request).
  ~TMessageDlgThread();
  TMessageDlgThread(const TMessageDlgThread&) = delete;
  TMessageDlgThread& operator=(const TMessageDlgThread&) = delete;

  void Start();
  void Terminate();

 private:
  static DWORD WINAPI Run(void* parameter);
  void Execute();
  bool Terminated(DWORD waitMs) const;

  HWND dialog_;
  uint32_t timeoutMs_;
  int expireResult_;
  HANDLE terminateEvent_ = nullptr;
  HANDLE thread_ = nullptr;
  bool started_ = false;
};

}  // namespace nomiku

#endif  // NOMIKU_COMMON_VCL_MESSAGE_DLG_THREAD_H_
