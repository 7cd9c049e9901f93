// Sine, cosine, tangent and arctangent at extended precision, computed with basic arithmetic
// only. Sine, cosine and tangent first reduce the argument by multiples of pi/2: with pi/2 held
// to 128 bits below 2^29, exactly (256 bits of 2/pi) above. The results do not depend on the
// processor's own trigonometric instructions, which lose accuracy for large arguments and are
// slower.
#ifndef VEXAL_ENGINE_TRIGONOMETRY_H_
#define VEXAL_ENGINE_TRIGONOMETRY_H_

namespace vexal {

// For finite |x| < 2^53.
long double ExtendedSin(double x);
long double ExtendedCos(double x);
long double ExtendedTan(double x);

// The same with x in degrees, for finite |x| < 2^53: exact at every whole multiple of 30 and
// of 45 where the value is 0, 0.5 or 1 in magnitude; a zero is +0. The tangent is infinite at
// the odd multiples of 90.
long double ExtendedSinDegrees(double x);
long double ExtendedCosDegrees(double x);
long double ExtendedTanDegrees(double x);

// Arctangent for every x, from a table of atan(k/64) and a short series.
long double ExtendedAtan(double x);

}  // namespace vexal

#endif  // VEXAL_ENGINE_TRIGONOMETRY_H_
