/*
 * gScale starts at 1 and changes only through SetUIScaleFactor, which refuses NaN, infinity and
 * anything outside [1, 5] and then keeps the previous factor.
 */
#include "UIScale.h"

#include <cmath>

namespace {

constexpr float kDefaultScale = 1.0f;
constexpr float kLargestScale = 5.0f;  // the platform's largest display scale, 500 %
float gScale = kDefaultScale;

}  // namespace

float GetUIScaleFactor() { return gScale; }

namespace host {

BOOL SetUIScaleFactor(float factor) {
  if (!std::isfinite(factor) || factor < kDefaultScale || factor > kLargestScale) return FALSE;
  gScale = factor;
  return TRUE;
}

}  // namespace host
