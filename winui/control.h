// Base of the window layer's controls: one standard Win32 child window of a form.
#ifndef NOMIKU_WINUI_CONTROL_H_
#define NOMIKU_WINUI_CONTROL_H_

#include <windows.h>

#include <functional>
#include <memory>
#include <string>

#include "winui/accessible.h"
#include "winui/style_sheet.h"

namespace winui {

class TForm;
class TPopupMenu;

class TObject {
 public:
  virtual ~TObject() = default;
};

using TNotifyEvent = std::function<void(TObject& sender)>;
// A key pressed in a control; the handler sets `key` to 0 to take it (the control then does
// nothing with it). `alt` is true while Alt is held.
using TKeyEvent = std::function<void(TObject& sender, WORD& key, bool alt)>;
// A character typed into a control; the handler sets `key` to 0 to take it.
using TKeyPressEvent = std::function<void(TObject& sender, char16_t& key)>;

// Position and size in pixels at 96 DPI; the form scales them to the screen.
struct DesignRect {
  int left;
  int top;
  int width;
  int height;
};

// The context-menu key and Shift+F10, pressed or released.
bool IsContextMenuKey(UINT message, WPARAM key);

class TControl : public TObject {
 public:
  TControl(TForm& owner, std::u16string name, int id);
  ~TControl() override;
  TControl(const TControl&) = delete;
  TControl& operator=(const TControl&) = delete;

  HWND Handle() const { return handle_; }
  const std::u16string& Name() const { return name_; }
  int Id() const { return id_; }
  int Tag() const { return tag_; }
  void SetTag(int tag) { tag_ = tag; }
  TForm& Owner() const { return owner_; }

  std::u16string Text() const;
  void SetText(const std::u16string& text);
  bool Enabled() const;
  virtual void SetEnabled(bool enabled);
  virtual void SetFocus();
  bool Focused() const;

  // Tooltip text shown while the pointer rests on the control; empty removes it.
  void SetHint(const std::u16string& hint);
  const std::u16string& Hint() const { return hint_; }
  // Gives the hint to the form's hint window, once the form has one.
  void AttachHint();

  void SetPopupMenu(TPopupMenu* menu) { popup_menu_ = menu; }
  TPopupMenu* PopupMenu() const { return popup_menu_; }
  // Where the popup menu opens when asked from the keyboard (the context-menu key, Shift+F10),
  // in screen coordinates: the control's top-left corner unless the control knows better.
  virtual POINT ContextMenuPoint() const;
  // Runs just before the popup menu opens.
  virtual void BeforePopupMenu() {}

  void SetFont(HFONT font);

  // What assistive technology learns of the control (accessible.h): its name, and for the
  // layer's own controls their role and default action. The hint is the description unless one
  // is given or the name holds the hint already. Nothing set and no hint: the system's answer
  // alone.
  AccessibleInfo& Accessible();
  void SetAccessibleName(const std::u16string& name) { Accessible().name = name; }

  TNotifyEvent OnDblClick;

  // Dispatch from the form.
  virtual void HandleCommand(WORD notification) { (void)notification; }
  virtual bool HandleDrawItem(const DRAWITEMSTRUCT& item) {
    (void)item;
    return false;
  }
  // Colours for WM_CTLCOLOR*; returns the background brush.
  virtual HBRUSH HandleCtlColor(HDC dc);
  // Window procedure of the layer's own window classes (see CreateOwnClass).
  static LRESULT CALLBACK OwnClassProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  // Registers one of the layer's own window classes (procedure OwnClassProc, arrow cursor, no
  // background, no double clicks); false when it cannot be. Called once per class.
  static bool RegisterOwnClass(const wchar_t* class_name);

  // Windows that belong to this control besides Handle() (the spin part of a number box).
  virtual bool OwnsWindow(HWND window) const { return window == handle_; }

  // A control made with CreateDeferred is a light stand-in until this makes its real window,
  // which then takes the stand-in's place, size and order among the siblings. Does nothing for
  // any other control, or when called again. The form calls it once the window has been painted
  // and shown; a control also calls it itself when it is first used.
  void CompleteCreation();
  // True while the control is still its stand-in.
  bool CreationPending() const { return deferred_ != nullptr; }

 protected:
  // Creates the child window at the scaled design rectangle, in `font` (the form's font when
  // null), and subclasses it.
  void Create(const wchar_t* window_class, const std::u16string& text, DWORD style, DWORD ex_style,
              DesignRect rect, HFONT font = nullptr);
  // The same for a window class of the layer's own whose procedure is OwnClassProc: the
  // control's ControlProc is then the window's procedure itself, with no subclass to set up,
  // and DefaultProc is the system's default procedure.
  void CreateOwnClass(const wchar_t* window_class, const std::u16string& text, DWORD style,
                      DesignRect rect);
  // For a control whose system window is costly to make: a stand-in window of the layer's own
  // class at `stand_in` holds the place until CompleteCreation makes the real window, as Create
  // would have made it then. The stand-in paints with PaintStandIn; its other messages go to
  // ControlProc (CreationPending() tells them apart). `stand_in_style` (WS_TABSTOP) is the
  // stand-in's own.
  void CreateDeferred(const wchar_t* window_class, DWORD style, DesignRect rect, HFONT font,
                      DesignRect stand_in, DWORD stand_in_style = 0);
  // Runs once CompleteCreation has made the real window.
  virtual void AfterDeferredCreation() {}
  // Paints the stand-in's client area as the real control will look.
  virtual void PaintStandIn(HDC dc, const RECT& client) {
    (void)dc;
    (void)client;
  }
  // Messages of the child window itself; call DefaultProc for the standard handling.
  virtual LRESULT ControlProc(UINT message, WPARAM wparam, LPARAM lparam);
  LRESULT DefaultProc(UINT message, WPARAM wparam, LPARAM lparam);
  // Paints the border of an edit-like control flat in the active style: an outer line and an
  // inner line in the control's background colour.
  void PaintStyledBorder(Rgb inner);
  void Fire(const TNotifyEvent& event);

  TForm& owner_;

 private:
  static LRESULT CALLBACK SubclassThunk(HWND window, UINT message, WPARAM wparam, LPARAM lparam,
                                        UINT_PTR id, DWORD_PTR data);

  // What CreateDeferred keeps for the real window.
  struct DeferredWindow {
    std::wstring window_class;
    DWORD style;
    DesignRect rect;
    HFONT font;
  };

  // The standard child window of Create, in its font and subclassed; false when it cannot be made.
  bool MakeSubclassedWindow(const wchar_t* window_class, const std::u16string& text, DWORD style,
                            DWORD ex_style, DesignRect rect, HFONT font);
  // The child window at the scaled design rectangle; `param` is the creation parameter.
  HWND CreateChildWindow(const wchar_t* window_class, const std::u16string& text, DWORD style,
                         DWORD ex_style, DesignRect rect, void* param);
  // A stand-in's messages: painting through PaintStandIn, the rest to ControlProc.
  LRESULT StandInProc(UINT message, WPARAM wparam, LPARAM lparam);
  // Messages of the control's window, with the focus noted and exceptions kept in the layer.
  LRESULT Dispatch(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

  HWND handle_ = nullptr;
  bool own_class_ = false;
  std::unique_ptr<DeferredWindow> deferred_;
  std::u16string name_;
  int id_;
  int tag_ = 0;
  std::u16string hint_;
  TPopupMenu* popup_menu_ = nullptr;
  std::unique_ptr<AccessibleInfo> accessible_;
};

}  // namespace winui

#endif  // NOMIKU_WINUI_CONTROL_H_
