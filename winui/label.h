// Static text. Notifies, so that it can carry a hint and react to double-clicks.
#ifndef NOMIKU_WINUI_LABEL_H_
#define NOMIKU_WINUI_LABEL_H_

#include "winui/control.h"

namespace winui {

class TLabel : public TControl {
 public:
  TLabel(TForm& owner, std::u16string name, int id, const std::u16string& caption, DesignRect rect);
  HBRUSH HandleCtlColor(HDC dc) override;
};

}  // namespace winui

#endif  // NOMIKU_WINUI_LABEL_H_
