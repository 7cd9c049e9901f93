// Sine, cosine and tangent at extended precision, computed with basic arithmetic only, after
// an exact reduction of the argument by multiples of pi/2. The results do not depend on the
// processor's own trigonometric instructions, which lose accuracy for large arguments.
#ifndef VEXAL_ENGINE_TRIGONOMETRY_H_
#define VEXAL_ENGINE_TRIGONOMETRY_H_

namespace vexal {

// For finite |x| < 2^53.
long double ExtendedSin(double x);
long double ExtendedCos(double x);
long double ExtendedTan(double x);

// Arctangent for every x, from a table of atan(k/8) and a short series.
long double ExtendedAtan(double x);

}  // namespace vexal

#endif  // VEXAL_ENGINE_TRIGONOMETRY_H_
