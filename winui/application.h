// The application object: message loop, keyboard routing to forms, minimising, and the
// display of exceptions that escape an event handler.
#ifndef NOMIKU_WINUI_APPLICATION_H_
#define NOMIKU_WINUI_APPLICATION_H_

#include <windows.h>

#include <string>

namespace winui {

class TForm;

class TApplication {
 public:
  TApplication(const TApplication&) = delete;
  TApplication& operator=(const TApplication&) = delete;

  // Registers the common controls and makes the process DPI aware.
  void Initialize();
  void SetTitle(std::u16string title) { title_ = std::move(title); }
  const std::u16string& Title() const { return title_; }
  // The main form carries the taskbar button; closing it ends Run.
  void SetMainForm(TForm* form) { main_form_ = form; }
  TForm* MainForm() const { return main_form_; }
  // Shows the main form and runs the message loop until it has closed.
  void Run();
  // Minimises the application as a whole (its main form).
  void Minimize();
  // Shows an error box with the message of the exception being handled (empty for
  // exceptions that are not std::exception). Call only inside a catch block.
  void ShowCurrentException();
  void ShowException(const std::u16string& message);

  // Keyboard preprocessing of one queued message; true when it was consumed.
  bool PreprocessMessage(MSG& message);

 private:
  friend TApplication& Application();
  TApplication() = default;

  std::u16string title_ = u"Application";
  TForm* main_form_ = nullptr;
};

// The process's application object.
TApplication& Application();

}  // namespace winui

#endif  // NOMIKU_WINUI_APPLICATION_H_
