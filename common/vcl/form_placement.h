// Forms remember where they were: position (and size, for sizeable borders) in the settings.
#ifndef NOMIKU_COMMON_VCL_FORM_PLACEMENT_H_
#define NOMIKU_COMMON_VCL_FORM_PLACEMENT_H_

#include <windows.h>

#include <string>

namespace winui {
class TObject;
}

namespace nomiku {

class MemIniFile;

// Reads "Left"/"Top" (and "Width"/"Height" for sizeable borders) of the section and moves the
// form there, then fits it to a monitor. An empty section is the form's name, and the form's
// current position is then the default. Does nothing when `control` is not a form.
void LoadFormPlacement(MemIniFile& ini, winui::TObject* control, const std::u16string& section,
                       int defaultLeft, int defaultTop);
// Writes the form's current "Left"/"Top" (and "Width"/"Height" for sizeable borders) into the
// store (not to disk).
void SaveFormPlacement(MemIniFile& ini, winui::TObject* control, const std::u16string& section);
// Moves the form into a monitor's work area; (-1, -1) stands for its current position.
void FitToMonitor(winui::TObject* control, int left, int top);
// The same for any top-level window (dialogs of other units).
void FitToMonitor(HWND window, int left, int top);

}  // namespace nomiku

#endif  // NOMIKU_COMMON_VCL_FORM_PLACEMENT_H_
