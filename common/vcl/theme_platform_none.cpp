// Outside Windows there is no style manager and no app theme setting.
#include "common/vcl/theme.h"

namespace nomiku {

ThemePlatform DefaultThemePlatform() { return {}; }

}  // namespace nomiku
