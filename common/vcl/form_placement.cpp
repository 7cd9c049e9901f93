/*
 * Restores and stores window positions through an ini store and keeps windows on a visible
 * monitor. Loading reads the bounds, applies them to the form and then corrects the position, so
 * values saved on a monitor that is gone still lead to a reachable place. Both fitting functions
 * collect the current work areas afresh and leave the choice of monitor and the arithmetic to
 * FitToWorkAreas; they move the window but keep its size.
 */
#include "common/vcl/form_placement.h"

#include <vector>

#include "common/settings/mem_ini_file.h"
#include "common/vcl/monitor_fit.h"
#include "winui/form.h"

namespace nomiku {
namespace {

// Border styles whose size is kept: sizeable (2), tool window (4), sizeable tool window (5).
bool KeepsSize(int border_style) {
  return border_style == 2 || border_style == 4 || border_style == 5;
}

BOOL CALLBACK CollectWorkArea(HMONITOR monitor, HDC, LPRECT, LPARAM param) {
  MONITORINFO info{};
  info.cbSize = sizeof(info);
  if (GetMonitorInfoW(monitor, &info)) {
    const RECT& r = info.rcWork;
    // EnumDisplayMonitors runs this callback before it returns, so the vector behind param is
    // still alive.
    reinterpret_cast<std::vector<WorkArea>*>(param)->push_back({r.left, r.top, r.right, r.bottom});
  }
  // TRUE continues the enumeration, so a monitor without information is merely skipped.
  return TRUE;
}

std::vector<WorkArea> MonitorWorkAreas() {
  std::vector<WorkArea> areas;
  EnumDisplayMonitors(nullptr, nullptr, CollectWorkArea, reinterpret_cast<LPARAM>(&areas));
  return areas;
}

}  // namespace

void LoadFormPlacement(MemIniFile& ini, winui::TObject* control, const std::u16string& section,
                       int defaultLeft, int defaultTop) {
  auto* form = dynamic_cast<winui::TForm*>(control);
  if (!form) return;
  std::u16string name = section;
  int left_default = defaultLeft;
  int top_default = defaultTop;
  if (name.empty()) {
    name = form->Name();
    left_default = form->Left();
    top_default = form->Top();
  }
  int left = ini.ReadInteger(name, u"Left", left_default);
  int top = ini.ReadInteger(name, u"Top", top_default);
  int width = form->Width();
  int height = form->Height();
  // For other border styles a stored size is ignored and the form keeps its own.
  if (KeepsSize(form->BorderStyle())) {
    width = ini.ReadInteger(name, u"Width", width);
    height = ini.ReadInteger(name, u"Height", height);
  }
  form->SetBounds(left, top, width, height);
  // Must follow SetBounds, because (-1, -1) makes it start from the bounds just applied.
  FitToMonitor(form, -1, -1);
}

void SaveFormPlacement(MemIniFile& ini, winui::TObject* control, const std::u16string& section) {
  auto* form = dynamic_cast<winui::TForm*>(control);
  if (!form) return;
  std::u16string name = section.empty() ? form->Name() : section;
  ini.WriteInteger(name, u"Left", form->Left());
  ini.WriteInteger(name, u"Top", form->Top());
  // The same test as in loading, so a size is written only for forms that will read it back.
  if (KeepsSize(form->BorderStyle())) {
    ini.WriteInteger(name, u"Width", form->Width());
    ini.WriteInteger(name, u"Height", form->Height());
  }
}

void FitToMonitor(winui::TObject* control, int left, int top) {
  auto* form = dynamic_cast<winui::TForm*>(control);
  if (!form) return;
  // Both values must be -1; a single -1 is an ordinary coordinate, which can occur with several
  // monitors.
  if (left == -1 && top == -1) {
    left = form->Left();
    top = form->Top();
  }
  // With a work area of 1920 x 1040 at the origin, an 800 x 600 form at (1500, 900) moves to
  // (1120, 440).
  FittedPosition fitted =
      FitToWorkAreas(left, top, form->Width(), form->Height(), MonitorWorkAreas());
  form->SetLeft(fitted.left);
  form->SetTop(fitted.top);
}

void FitToMonitor(HWND window, int left, int top) {
  RECT r;
  if (!GetWindowRect(window, &r)) return;
  if (left == -1 && top == -1) {
    left = r.left;
    top = r.top;
  }
  FittedPosition fitted =
      FitToWorkAreas(left, top, r.right - r.left, r.bottom - r.top, MonitorWorkAreas());
  SetWindowPos(window, nullptr, fitted.left, fitted.top, 0, 0,
               SWP_NOZORDER | SWP_NOSIZE | SWP_NOACTIVATE);
}

}  // namespace nomiku
