/*
 * Builds the rig top-down through one RigBuilder. A dummy node gets the CAT parent controller.
 * Each hub and bone then becomes a node carrying a CATBoneObject and a CATPartControl, attached
 * below its parent node. Limbs and spines are CATLimbControl objects, not nodes: each is appended
 * to a list in its hub object's parameter block, and its own block names the hub's controller. So
 * a hub must exist before its limbs, and the ribcage before the spine that leads to it.
 */
#include "CATRigBuilder.h"

#include "CATBoneObject.h"
#include "CATLimbControl.h"
#include "CATParentTrans.h"
#include "CATPartControl.h"
#include "CreateInstance.h"
#include "INode.h"
#include "Interface.h"
#include "ParamBlock2.h"
#include "StdObjects.h"

namespace {

// Each limb and the tail get this many bone nodes, chained parent to child and numbered from 1
// (LLeg1, LLeg2).
constexpr int kBonesPerLimb = 2;
// Offset of each bone from the node above it, along the limb's direction.
constexpr float kBoneLength = 10.0f;

class RigBuilder {
 public:
  explicit RigBuilder(const WStr& name) : name_(name) {}

  // The ribcage hub is made before AddSpine because the spine's next-hub parameter points at the
  // ribcage object. The pelvis sits 40 above the rig node and the ribcage 20 above the pelvis,
  // since offsets are relative to the parent node.
  INode* Build() {
    auto* dummy = static_cast<Object*>(CreateInstance(HELPER_CLASS_ID, DUMMY_CLASS_ID));
    INode* rig = Ip()->CreateObjectNode(dummy, name_.data());
    rig->SetTMController(new CATParentTrans(false));
    Hub pelvis = MakeHub(rig, L"Pelvis", Point3(0, 0, 40));
    AddLimb(pelvis, L"LLeg", false, Point3(5, 0, -kBoneLength));
    AddLimb(pelvis, L"RLeg", false, Point3(-5, 0, -kBoneLength));
    Hub ribcage = MakeHub(pelvis.node, L"Ribcage", Point3(0, 0, 20));
    AddSpine(pelvis, L"Spine", ribcage.object);
    AddLimb(ribcage, L"LArm", true, Point3(kBoneLength, 0, 0));
    AddLimb(ribcage, L"RArm", true, Point3(-kBoneLength, 0, 0));
    CATLimbControl* tail = AddSpine(pelvis, L"Tail", nullptr);
    // The tail's bones hang directly under the pelvis node, stepping along -Y, and are named Tail1
    // and Tail2 after the rig's name.
    AddBones(pelvis.node, tail ? WStr(L"Tail") : WStr(), Point3(0, -kBoneLength, 0));
    return rig;
  }

 private:
  // The three objects that make up a hub. Limbs on a hub need its object for the lists and its
  // control for their hub parameter.
  struct Hub {
    INode* node = nullptr;
    CATBoneObject* object = nullptr;
    CATPartControl* control = nullptr;
  };

  static Interface* Ip() { return GetCOREInterface(); }

  // The CATBoneObject, flagged as hub or bone, becomes the node's object. A CATPartControl named
  // after the part becomes its transform controller, with offset as its translation. The node goes
  // under parent, and the object's parameter block 0 is pointed back at the controller. Both
  // objects are returned through obj and ctrl.
  INode* MakePartNode(INode* parent, bool hub, const WStr& part, const Point3& offset, CATBoneObject** obj,
                      CATPartControl** ctrl) {
    *obj = new CATBoneObject(false, hub);
    WStr nodeName = name_ + part;
    INode* node = Ip()->CreateObjectNode(*obj, nodeName.data());
    *ctrl = new CATPartControl(part, hub);
    Matrix3 tm;
    tm.SetTrans(offset);
    (*ctrl)->SetTransform(tm);
    node->SetTMController(*ctrl);
    parent->AttachChild(node);
    if (IParamBlock2* pb = (*obj)->GetParamBlock(0)) pb->SetValue(catbone_controller, 0, *ctrl);
    return node;
  }

  Hub MakeHub(INode* parent, const MCHAR* part, const Point3& offset) {
    Hub hub;
    hub.node = MakePartNode(parent, true, part, offset, &hub.object, &hub.control);
    return hub;
  }

  // Each bone is the child of the previous one, so offsets add up. With step (0,0,-10) the second
  // leg bone sits 20 below its hub.
  void AddBones(INode* parent, const WStr& limb, const Point3& step) {
    INode* up = parent;
    for (int i = 1; i <= kBonesPerLimb; ++i) {
      CATBoneObject* obj = nullptr;
      CATPartControl* ctrl = nullptr;
      up = MakePartNode(up, false, limb + WStr(std::to_wstring(i).c_str()), step, &obj, &ctrl);
    }
  }

  // The limb's name and the hub's controller go into its parameter block 0. Callers append it to
  // one of the hub object's lists.
  CATLimbControl* MakeLimb(const Hub& hub, const MCHAR* name) {
    auto* limb = new CATLimbControl(false);
    IParamBlock2* pb = limb->GetParamBlock(0);
    pb->SetValue(catlimb_name, 0, name);
    pb->SetValue(catlimb_hub_control, 0, hub.control);
    return limb;
  }

  void AddLimb(const Hub& hub, const MCHAR* name, bool arm, const Point3& step) {
    CATLimbControl* limb = MakeLimb(hub, name);
    limb->GetParamBlock(0)->SetValue(catlimb_is_arm, 0, arm ? 1 : 0);
    ReferenceTarget* entry = limb;
    hub.object->GetParamBlock(0)->Append(catbone_limbs, 1, &entry);
    AddBones(hub.node, name, step);
  }

  // next links the spine to the hub it leads to; the tail passes null and gets no next hub. The
  // spine is returned so Build can use it.
  CATLimbControl* AddSpine(const Hub& hub, const MCHAR* name, CATBoneObject* next) {
    CATLimbControl* spine = MakeLimb(hub, name);
    if (next) spine->GetParamBlock(0)->SetValue(catlimb_next_hub, 0, next);
    ReferenceTarget* entry = spine;
    hub.object->GetParamBlock(0)->Append(catbone_spines, 1, &entry);
    return spine;
  }

  WStr name_;
};

}  // namespace

namespace host {

INode* BuildCATRig(const WStr& name) { return RigBuilder(name).Build(); }

}  // namespace host
