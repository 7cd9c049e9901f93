// The expression library's entry points the program uses, bound by name at start.
#ifndef NOMIKU_APP_WINDOW_VEXAL_ENTRY_POINTS_H_
#define NOMIKU_APP_WINDOW_VEXAL_ENTRY_POINTS_H_

#include "engine/include/vexal.h"

namespace nomiku {

struct VexalEntryPoints {
  VexalEvalWFunc evaluate = nullptr;  // always bound: the program does not start without it
  // Bound when the library has them (null with an older one, which the program uses as before:
  // "error!!" alone).
  VexalEvalExWFunc evaluate_ex = nullptr;
  VexalErrorTextWFunc error_text = nullptr;
};

}  // namespace nomiku

#endif  // NOMIKU_APP_WINDOW_VEXAL_ENTRY_POINTS_H_
