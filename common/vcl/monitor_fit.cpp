#include "common/vcl/monitor_fit.h"

namespace nomiku {
namespace {

bool Holds(const WorkArea& area, int x, int y) {
  return area.left <= x && x < area.right && area.top <= y && y < area.bottom;
}

// One axis: keep the window inside [low, high) when it fits, else align it to `low`.
int FitAxis(int start, int size, int low, int high) {
  if (start < low || size > high - low) return low;
  if (start + size > high) return high - size;
  return start;
}

}  // namespace

FittedPosition FitToWorkAreas(int left, int top, int width, int height,
                              const std::vector<WorkArea>& areas) {
  // Integer division truncating toward zero, as the window's own arithmetic does.
  int cx = left + width / 2;
  int cy = top + height / 2;
  const WorkArea* chosen = nullptr;
  for (const WorkArea& area : areas) {
    if (Holds(area, cx, cy)) {
      chosen = &area;
      break;
    }
  }
  if (!chosen) {
    for (const WorkArea& area : areas) {
      if (Holds(area, left, top)) {
        chosen = &area;
        break;
      }
    }
  }
  if (!chosen) return {0, 0};
  return {FitAxis(left, width, chosen->left, chosen->right),
          FitAxis(top, height, chosen->top, chosen->bottom)};
}

}  // namespace nomiku
