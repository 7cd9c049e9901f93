// Number box: an edit that takes whole numbers in a range, with compact spin buttons (an
// up-down control attached to its right edge).
#ifndef NOMIKU_WINUI_NUMBER_BOX_H_
#define NOMIKU_WINUI_NUMBER_BOX_H_

#include "winui/edit.h"

namespace winui {

class TNumberBox : public TEdit {
 public:
  TNumberBox(TForm& owner, std::u16string name, int id, DesignRect rect, int min_value,
             int max_value, int value);

  // The value shown, clamped to the range (the minimum while the text is empty).
  int Value() const;
  void SetValue(int value);
  void SetEnabled(bool enabled) override;
  HWND SpinHandle() const { return spin_; }

  bool OwnsWindow(HWND window) const override;
  void HandleCommand(WORD notification) override;

 protected:
  LRESULT ControlProc(UINT message, WPARAM wparam, LPARAM lparam) override;

 private:
  static LRESULT CALLBACK SpinThunk(HWND window, UINT message, WPARAM wparam, LPARAM lparam,
                                    UINT_PTR id, DWORD_PTR data);
  void PaintSpin(HDC dc);
  void FitSpinToScale(TForm& owner, DesignRect rect);

  HWND spin_ = nullptr;
  int min_;
  int max_;
  // Whether the text changed since the last press on the spin buttons.
  bool spin_changed_ = true;
};

}  // namespace winui

#endif  // NOMIKU_WINUI_NUMBER_BOX_H_
