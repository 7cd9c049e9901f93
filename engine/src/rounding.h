// Rounding of extended-precision values to double, as a store to memory does.
#ifndef VEXAL_ENGINE_ROUNDING_H_
#define VEXAL_ENGINE_ROUNDING_H_

namespace vexal {

inline double RoundToDouble(long double value) {
#if defined(__i386__)
  // The 32-bit compiler may keep a cast's result in an x87 register at extended precision;
  // the volatile store forces the rounding (and any overflow it raises).
  volatile double stored = static_cast<double>(value);
  return stored;
#else
  // On x86-64 the conversion is itself a store from the x87 unit to memory, which rounds.
  return static_cast<double>(value);
#endif
}

}  // namespace vexal

#endif  // VEXAL_ENGINE_ROUNDING_H_
