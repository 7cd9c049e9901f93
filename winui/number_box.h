// Number box: an edit that takes whole numbers in a range, with compact spin buttons (an
// up-down control attached to its right edge).
#ifndef NOMIKU_WINUI_NUMBER_BOX_H_
#define NOMIKU_WINUI_NUMBER_BOX_H_

#include "winui/edit.h"

namespace winui {

// The box takes only texts of a whole number in its range: a key or a paste that would make
// another text is refused (with the system's beep), and the text stays as it was.
class TNumberBox : public TEdit {
 public:
  TNumberBox(TForm& owner, std::u16string name, int id, DesignRect rect, int min_value,
             int max_value, int value);

  // The value shown, clamped to the range (the minimum while the text is empty).
  int Value() const;
  void SetValue(int value);
  void SetEnabled(bool enabled) override;
  HWND SpinHandle() const { return spin_; }
  // Whether the change being reported was made in the box itself: typed or otherwise edited
  // while the box has the focus (the spin buttons not pressed), or the text settled on a value
  // in range as the box lost the focus. False for a change through the spin buttons and for
  // a change made while the box is not in use.
  bool ChangedInBox() const;

  bool OwnsWindow(HWND window) const override;
  void HandleCommand(WORD notification) override;

 protected:
  LRESULT ControlProc(UINT message, WPARAM wparam, LPARAM lparam) override;

 private:
  static LRESULT CALLBACK SpinThunk(HWND window, UINT message, WPARAM wparam, LPARAM lparam,
                                    UINT_PTR id, DWORD_PTR data);
  void PaintSpin(HDC dc);
  void FitSpinToScale(TForm& owner, DesignRect rect);
  // Whether `text` is empty or a whole number not above the maximum, in no more digits than the
  // maximum has.
  bool Acceptable(const std::u16string& text) const;

  HWND spin_ = nullptr;
  int min_;
  int max_;
  // Whether the text changed since the last press on the spin buttons.
  bool spin_changed_ = true;
  // While the left button is down on the spin buttons.
  bool spin_pressed_ = false;
  // While the text is settled on leaving the box.
  bool settling_ = false;
  // The last text the box accepted, put back when a change is refused.
  std::u16string accepted_text_;
};

}  // namespace winui

#endif  // NOMIKU_WINUI_NUMBER_BOX_H_
