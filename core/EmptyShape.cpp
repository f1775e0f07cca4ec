#include "core/EmptyShape.h"

#include "core/StringLoader.h"

void EmptyShape::GetClassName(WStr& s, bool localized) const {
  const MCHAR* name = localized ? GetString(138) : nullptr;
  s = name ? WStr(name) : WStr(L"EmptyShape");
}

int EmptyShape::SetProperty(ULONG id, void* data) {
  auto* prop = static_cast<AnimProperty*>(data);
  AnimProperty* present = aprops.Get(id);
  if (!present) {
    if (prop) aprops.Add(prop);
    return 1;
  }
  // The list was handed this property and keeps the first one: the refused
  // one would otherwise belong to nobody.
  if (prop && prop != present && !prop->DontDelete()) delete prop;
  return 1;
}

void* EmptyShape::GetProperty(ULONG id) { return aprops.Get(id); }

ShapeHierarchy& EmptyShape::OrganizeCurves(TimeValue t, ShapeHierarchy* hier) {
  ShapeHierarchy& out = hier ? *hier : hierarchy_;
  out.New();
  return out;
}

void* CreateEmptyShape(BOOL /*loading*/) { return static_cast<Animatable*>(new EmptyShape); }
