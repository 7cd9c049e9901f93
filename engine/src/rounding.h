// Rounding of extended-precision values to double, as a store to memory does.
#ifndef VEXAL_ENGINE_ROUNDING_H_
#define VEXAL_ENGINE_ROUNDING_H_

namespace vexal {

// The volatile store forces the rounding (and any overflow it raises) on the 32-bit x87
// build too, where a cast alone may leave the value in a register at extended precision.
inline double RoundToDouble(long double value) {
  volatile double stored = static_cast<double>(value);
  return stored;
}

}  // namespace vexal

#endif  // VEXAL_ENGINE_ROUNDING_H_
