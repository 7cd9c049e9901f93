// Natural and common logarithms at extended precision, computed with basic arithmetic only:
// x = 2^e * m with m near 1, log(m) from a table of log(j/64) and a short series.
#ifndef VEXAL_ENGINE_LOGARITHM_H_
#define VEXAL_ENGINE_LOGARITHM_H_

namespace vexal {

// For finite x > 0.
long double ExtendedLog(double x);
long double ExtendedLog10(double x);

}  // namespace vexal

#endif  // VEXAL_ENGINE_LOGARITHM_H_
