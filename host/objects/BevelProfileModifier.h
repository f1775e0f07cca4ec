// The Bevel Profile modifier: reference 0 its parameter block (integer
// parameter 6 "profileMode": 0 classic, 1 the profile editor), reference 1
// the profile curve (a shape object the user picks), reference 2 its
// helper object, reference 3 the profile editor's data (a ProfileData
// object whose points the user edits). Every edit tells the dependents
// REFMSG_CHANGE with PART_ALL; the profile data's points are saved.
#pragma once

#include <vector>

#include "Modifier.h"
#include "ParamBlock2.h"

constexpr Class_ID BEVEL_PROFILE_CLASS_ID(0x7A4202D0, 0x11961722);
constexpr Class_ID BEVEL_PROFILE_DATA_CLASS_ID(0x7A4202D1, 0x11961722);
constexpr Class_ID BEVEL_PROFILE_HELPER_CLASS_ID(0x7A4202D2, 0x11961722);
constexpr ParamID BEVEL_PROFILE_MODE_PARAM = 6;
constexpr int BEVEL_PROFILE_NUM_REFS = 4;

// The profile editor's data: the points of the profile curve.
class HOST_API ProfileData : public ReferenceTarget {
 public:
  SClass_ID SuperClassID() override { return REF_TARGET_CLASS_ID; }
  Class_ID ClassID() override { return BEVEL_PROFILE_DATA_CLASS_ID; }
  void GetClassName(WStr& s, bool) const override { s = L"Profile Data"; }
  RefTargetHandle Clone(RemapDir& remap) override;
  IOResult Save(ISave* isave) override;
  IOResult Load(ILoad* iload) override;
  // Undoable; tells the dependents REFMSG_CHANGE (PART_ALL).
  void SetPoints(const std::vector<Point3>& points);
  const std::vector<Point3>& Points() const { return points_; }

 private:
  std::vector<Point3> points_{Point3(0, 0, 0), Point3(1, 1, 0)};
};

namespace host {
// The user picks curve as the modifier's profile (reference 1); FALSE for
// another modifier.
HOST_API BOOL PickBevelProfileCurve(Modifier& mod, ReferenceTarget* curve);
// The modifier's profile editor data (reference 3), or null.
HOST_API ProfileData* GetBevelProfileData(Modifier& mod);
void RegisterBevelProfileClasses();
}  // namespace host
