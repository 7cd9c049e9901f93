// Rounding an answer to a number of decimal places, as the digit box asks, by the rule the user
// chose.
#ifndef NOMIKU_APP_CORE_DECIMAL_ROUNDING_H_
#define NOMIKU_APP_CORE_DECIMAL_ROUNDING_H_

namespace nomiku {

// The rules, numbered as they are kept in the settings ("Option"/"Rounding").
enum class RoundingRule : int {
  kHalfAwayFromZero = 0,  // 四捨五入
  kTowardZero = 1,        // 切り捨て
  kAwayFromZero = 2,      // 切り上げ
};
inline constexpr int kRoundingRuleCount = 3;

// The rule kept as `setting`; anything outside 0 to 2 is the default, 四捨五入.
RoundingRule RoundingRuleFromSetting(int setting);

// `value` rounded to `decimals` places (0 or more) by `rule`, as the double nearest the rounded
// decimal. The rounding works on the value's 15-significant-digit decimal form (the digits the
// full form shows), never on the binary digits beyond them: 2.675 (2.67499999999999982... as a
// double) is 2.68 to two places half away from zero, and 2178.0000000000005 is 2178 rounded up
// to a whole number. Where those 15 digits have no more than `decimals` places the result is
// their value. Zero, NaN and infinities come back unchanged; a value that rounds to zero gives
// +0.
double RoundDecimals(double value, int decimals, RoundingRule rule);

}  // namespace nomiku

#endif  // NOMIKU_APP_CORE_DECIMAL_ROUNDING_H_
