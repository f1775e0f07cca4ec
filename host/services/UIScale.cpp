#include "UIScale.h"

#include <cmath>

namespace {

constexpr float kDefaultScale = 1.0f;
float gScale = kDefaultScale;

}  // namespace

float GetUIScaleFactor() { return gScale; }

namespace host {

BOOL SetUIScaleFactor(float factor) {
  if (!std::isfinite(factor) || factor < kDefaultScale) return FALSE;
  gScale = factor;
  return TRUE;
}

}  // namespace host
