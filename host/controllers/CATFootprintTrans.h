// The transform controller of a footprint CAT leaves for a limb: where the
// foot is planted. Outside animate mode a set moves the footprint (or the
// key at that time, when there is one); in animate mode it sets a key at
// the time given, and from then on the keys place the footprint: the last
// key at or before the time asked, before the first key the first one.
// Changes are undoable and tell the dependents REFMSG_CHANGE.
#pragma once

#include <utility>
#include <vector>

#include "Control.h"
#include "HeldTransform.h"

constexpr Class_ID CAT_FOOTPRINT_TRANS_CLASS_ID(0x5a3c1009, 0x1f20a009);

class HOST_API CATFootprintTrans : public Control {
 public:
  SClass_ID SuperClassID() override { return CTRL_MATRIX3_CLASS_ID; }
  Class_ID ClassID() override { return CAT_FOOTPRINT_TRANS_CLASS_ID; }
  void GetClassName(WStr& s, bool localized = true) const override { s = L"CAT Footprint"; }
  BOOL IsKeyable() override { return TRUE; }
  BOOL IsAnimated() override { return keys_.empty() ? FALSE : TRUE; }

  void GetValue(TimeValue t, void* val, Interval& valid, GetSetMethod method = CTRL_ABSOLUTE) override;
  void SetValue(TimeValue t, void* val, int commit = 1, GetSetMethod method = CTRL_ABSOLUTE) override;
  RefTargetHandle Clone(RemapDir& remap) override;
  IOResult Save(ISave* isave) override;
  IOResult Load(ILoad* iload) override;

  int NumKeys() override { return static_cast<int>(keys_.size()); }

 private:
  using Key = std::pair<TimeValue, Matrix3>;
  Matrix3 ValueAt(TimeValue t) const;
  void SetKeys(std::vector<Key> keys);
  HeldTransform tm_{this};
  std::vector<Key> keys_;
};

namespace host {
HOST_API void RegisterCATFootprintTransClass();
}  // namespace host
