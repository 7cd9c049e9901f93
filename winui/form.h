// A top-level form: a fixed-border window that owns its child controls, routes their
// notifications, paints them in the active style and shows their hints.
#ifndef NOMIKU_WINUI_FORM_H_
#define NOMIKU_WINUI_FORM_H_

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "winui/control.h"

namespace winui {

class TButton;

// A font as the form designer states it: face name, character height in pixels at 96 DPI.
struct FontSpec {
  std::u16string face;
  int height;
  BYTE charset = DEFAULT_CHARSET;
};

// Sorts controls as they are seen: by their top edge on the screen, then by their left edge.
void SortByPlace(std::vector<TControl*>& controls);

class TForm : public TObject {
 public:
  // Creates the (hidden) window at the given screen position; the client size is in pixels at
  // 96 DPI and scaled to the screen.
  TForm(std::u16string name, const std::u16string& caption, DesignRect client, FontSpec font);
  ~TForm() override;
  TForm(const TForm&) = delete;
  TForm& operator=(const TForm&) = delete;

  HWND Handle() const { return handle_; }
  const std::u16string& Name() const { return name_; }

  // Design pixels (96 DPI) to screen pixels.
  int Scale(int design_pixels) const;
  HFONT Font() const { return font_; }
  // A font owned by the form, scaled like the form's own.
  HFONT MakeFont(const FontSpec& spec);

  // Window bounds in screen pixels; while the window is minimised or maximised, those of the
  // place it is restored to.
  int Left() const;
  int Top() const;
  int Width() const;
  int Height() const;
  void SetBounds(int left, int top, int width, int height);
  void SetLeft(int left);
  void SetTop(int top);
  // 1 = single fixed border (the only kind this layer makes).
  int BorderStyle() const { return 1; }

  // Runs the show handler, then makes the window visible.
  void Show();
  void SetStayOnTop(bool on_top);
  void SetDefaultButton(TButton* button) { default_button_ = button; }
  TButton* DefaultButton() const { return default_button_; }
  // Asks the close query and closes when allowed.
  void Close();

  // Control registry (controls add themselves).
  void AddControl(TControl* control);
  void RemoveControl(TControl* control);
  TControl* FindControl(HWND window) const;
  // Puts the controls' windows first among the form's children, in this order (each followed
  // by the windows that belong to it): the order in which assistive technology lists them and
  // Tab reaches them. A window painted over another must come before it.
  void SetChildOrder(const std::vector<TControl*>& order);
  // Width of a focus frame at the screen's resolution: 1 pixel, 2 from 144 DPI on.
  int FocusFrameWidth() const { return Scale(1); }
  // The hint window; null until the window has been shown for the first time.
  HWND Tooltip() const { return tooltip_; }
  // Remembers the control that has the keyboard focus, to give it back after the window was
  // inactive or minimised (controls call this when they get the focus).
  void NoteFocus(HWND window);

  // Shows the exception being handled with the application's exception display.
  void HandleException();

  // F1 in the window (the application routes it here).
  void Help() { DoHelp(); }
  // A key pressed anywhere in the window, before its control sees it (the application routes it
  // here); true when the form took it.
  bool ShortCut(UINT key, bool ctrl, bool shift, bool alt) {
    return DoShortCut(key, ctrl, shift, alt);
  }

 protected:
  // Runs before the window first becomes visible (placement).
  virtual void DoShow() {}
  // Runs once the window has become visible for the first time, before it is painted: the
  // place to set the keyboard focus, which would otherwise activate the still hidden window.
  virtual void DoAfterShow() {}
  virtual void DoCloseQuery(bool& can_close) { (void)can_close; }
  // Escape in a control that takes no Escape of its own.
  virtual void DoCancel() {}
  // F1 anywhere in the window.
  virtual void DoHelp() {}
  // The window's own shortcut keys; true when the key is one.
  virtual bool DoShortCut(UINT key, bool ctrl, bool shift, bool alt) {
    (void)key, (void)ctrl, (void)shift, (void)alt;
    return false;
  }
  // The form's message dispatch; the default passes everything to DefaultHandler.
  virtual LRESULT WndProc(UINT message, WPARAM wparam, LPARAM lparam);
  // The standard handling of this layer (routing, painting, close, default window handling).
  LRESULT DefaultHandler(UINT message, WPARAM wparam, LPARAM lparam);

 private:
  // Timer that completes the start once the window has been shown and painted.
  static constexpr UINT_PTR kCompleteStartTimer = 1;
  RECT Bounds() const;
  // Gives the focus back to the control that had it last; false when there is none to give it to.
  bool RestoreFocus();
  static LRESULT CALLBACK StaticWndProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  LRESULT HandleCtlColor(WPARAM wparam, LPARAM lparam);
  void ShowContextMenu(HWND target, LPARAM position);
  void ApplyStyleColours();
  // Makes the hint window and gives it the hints of every control.
  // Makes what the window's first sight did not need: the real windows of controls that stood
  // in until then, and the hint window.
  void CompleteStart();
  void CreateHintWindow();
  bool QueryClose();

  HWND handle_ = nullptr;
  std::u16string name_;
  int dpi_ = 96;
  HFONT font_ = nullptr;
  std::vector<HFONT> extra_fonts_;
  std::vector<TControl*> controls_;
  TButton* default_button_ = nullptr;
  HWND tooltip_ = nullptr;
  HWND last_focus_ = nullptr;
  bool shown_ = false;
};

}  // namespace winui

#endif  // NOMIKU_WINUI_FORM_H_
