// Pulling a window into the work area of a monitor.
#ifndef NOMIKU_COMMON_VCL_MONITOR_FIT_H_
#define NOMIKU_COMMON_VCL_MONITOR_FIT_H_

#include <vector>

namespace nomiku {

// A monitor's work area; right and bottom are exclusive.
struct WorkArea {
  int left;
  int top;
  int right;
  int bottom;
};

struct FittedPosition {
  int left;
  int top;
};

// The position a window of the given size at (left, top) is moved to: into the first work area
// (in the platform's monitor order) that holds its centre, else the first that holds its
// top-left corner; (0, 0) when none holds either. Its size never changes.
FittedPosition FitToWorkAreas(int left, int top, int width, int height,
                              const std::vector<WorkArea>& areas);

}  // namespace nomiku

#endif  // NOMIKU_COMMON_VCL_MONITOR_FIT_H_
