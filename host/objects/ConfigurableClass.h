// Host classes described by data: one class of the host's for each of the
// many fixed classes of other products a scene may contain (controllers,
// objects, modifiers of the host's features and of third parties), so
// scenes and tests can hold objects with exactly those ids. A described
// class has its superclass and class id, a name, a number of reference
// slots, sub-anims that show some of those slots, parameter blocks among
// them, the interfaces it answers and its answers to the copy and replace
// queries. Its objects derive from the host base of their superclass
// (Control for controllers, GeomObject, ShapeObject, HelperObject, light
// and camera objects, Modifier, CustAttrib, else ReferenceTarget). A
// controller holds one value of its type, saves it and copies another's
// like the host's own controllers; other objects hold no data of their own
// and save only their references.
#pragma once

#include <utility>
#include <vector>

#include "ClassDesc.h"
#include "ReferenceTarget.h"

namespace host {

struct ConfigurableSubAnim {
  WStr name;
  int refIndex = -1;  // the slot the sub-anim shows (-1: always empty)
};

struct ConfigurableClassSpec {
  SClass_ID superClassID = 0;
  Class_ID classID;
  WStr className;
  int numRefs = 0;
  // Slots that hold their targets weakly (not kept alive, not saved).
  std::vector<int> weakRefs;
  std::vector<ConfigurableSubAnim> subAnims;
  // Slots that hold the object's parameter blocks (version 2), in order.
  std::vector<int> paramBlockRefs;
  // Old-style interface ids the object answers (with itself).
  std::vector<ULONG> interfaceIds;
  // Published interfaces the object answers, one object shared by all
  // instances (not owned).
  std::vector<std::pair<Interface_ID, FPInterface*>> fpInterfaces;
  BOOL canCopyAnim = TRUE;
  BOOL isReplaceable = TRUE;  // controllers only
};

// Registers the class (a second definition of the same ids answers the
// first one unchanged). Answers its descriptor; CreateInstance makes its
// objects from then on, and scene files holding them load.
HOST_API ClassDesc* DefineConfigurableClass(const ConfigurableClassSpec& spec);
// The description a class was defined with, or null.
HOST_API const ConfigurableClassSpec* FindConfigurableClass(SClass_ID sc, const Class_ID& cid);
// A new object of a defined class (defining it first when needed).
HOST_API ReferenceTarget* CreateConfigurable(const ConfigurableClassSpec& spec);

}  // namespace host
