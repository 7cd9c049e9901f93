#include "app/core/decimal_rounding.h"

#include <cmath>
#include <optional>
#include <string>

#include "app/core/exact_decimal.h"
#include "app/core/number_parse.h"

namespace nomiku {

namespace {

constexpr int kSignificantDigits = 15;

// Adds one unit in the last place of the digits (a carry may add a leading digit).
void Increment(DecimalDigits& number) {
  int i = static_cast<int>(number.digits.size()) - 1;
  while (i >= 0 && number.digits[i] == '9') number.digits[i--] = '0';
  if (i >= 0) {
    ++number.digits[i];
  } else {
    number.digits.insert(number.digits.begin(), '1');
    ++number.exponent;
  }
}

bool RoundsAway(const DecimalDigits& number, size_t kept, RoundingRule rule) {
  switch (rule) {
    case RoundingRule::kTowardZero:
      return false;
    case RoundingRule::kAwayFromZero:
      return true;  // something non-zero is dropped (the digits have no trailing zeros)
    case RoundingRule::kHalfAwayFromZero:
      break;
  }
  return kept < number.digits.size() && number.digits[kept] >= '5';
}

}  // namespace

RoundingRule RoundingRuleFromSetting(int setting) {
  if (setting < 0 || setting >= kRoundingRuleCount) return RoundingRule::kHalfAwayFromZero;
  return static_cast<RoundingRule>(setting);
}

double RoundDecimals(double value, int decimals, RoundingRule rule) {
  if (value == 0 || !std::isfinite(value)) return value;
  if (decimals < 0) decimals = 0;
  DecimalDigits number = RoundHalfUp(ExactDecimal(value), kSignificantDigits);
  // Digits kept: those down to the place 10^-decimals.
  const long long kept = static_cast<long long>(number.exponent) + 1 + decimals;
  if (kept < static_cast<long long>(number.digits.size())) {
    if (kept < 0) {
      // Every digit lies below the next place down: only "away from zero" rounds up.
      const bool away = rule == RoundingRule::kAwayFromZero;
      number.digits = away ? "1" : "";
      number.exponent = -decimals;
    } else {
      const bool away = RoundsAway(number, static_cast<size_t>(kept), rule);
      number.digits.resize(static_cast<size_t>(kept));
      if (away && number.digits.empty()) {
        number.digits = "1";
        number.exponent = -decimals;
      } else if (away) {
        Increment(number);  // its last digit stands at 10^-decimals
      }
      while (!number.digits.empty() && number.digits.back() == '0') number.digits.pop_back();
    }
  }
  if (number.digits.empty()) return 0;
  std::string text = number.digits.substr(0, 1);
  if (number.digits.size() > 1) text += "." + number.digits.substr(1);
  text += "E" + std::to_string(number.exponent);
  const std::optional<double> rounded =
      ParseNumberText(std::u16string(text.begin(), text.end()), u'.');
  if (!rounded) return value;
  return value < 0 ? -*rounded : *rounded;
}

}  // namespace nomiku
