/*
 * GetUIColor scans the fixed table in order and answers the rgb of the first entry whose id
 * matches; any other id gets kBackground.
 */
#include "UIColors.h"

namespace {

struct UIColor {
  int id;
  Point3 rgb;
};

const UIColor kColors[] = {
    {COLOR_SELECTION, Point3(1.0f, 1.0f, 1.0f)},   {COLOR_SUBSELECTION, Point3(1.0f, 0.0f, 0.0f)},
    {COLOR_FREEZE, Point3(0.6f, 0.6f, 0.6f)},      {COLOR_GRID, Point3(0.35f, 0.35f, 0.35f)},
    {COLOR_CREATION, Point3(0.54f, 0.85f, 0.39f)},
};

const Point3 kBackground(0.27f, 0.27f, 0.27f);

}  // namespace

Point3 GetUIColor(int which) {
  for (const UIColor& c : kColors)
    if (c.id == which) return c.rgb;
  return kBackground;
}
