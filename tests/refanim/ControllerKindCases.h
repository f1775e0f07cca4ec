// The controller kinds' cases shared by the record tests and the engine's
// reload tests: where each kind's controller goes in a box node, how the
// user edits it, and how the edit shows.
#pragma once

#include <functional>

#include "ConstraintControl.h"
#include "Control.h"
#include "CreateInstance.h"
#include "EulerXYZControl.h"
#include "INode.h"
#include "LinkControl.h"
#include "ParamBlock2.h"
#include "ReactionControl.h"
#include "StdObjects.h"

namespace controllercases {

// One kind's case: where its controller goes in the item, how the user
// edits it, and how the edit shows.
struct ControllerCase {
  // Label of the case. The four constraint cases differ here but share one recordClass.
  const char* what;
  // Class id the record of this kind is expected to carry. The position, orientation, path and
  // look-at constraint cases all give the same id, since all four install a ConstraintControl.
  Class_ID recordClass;
  // Puts a fresh controller of the kind into node; answers it.
  std::function<Control*(INode* node)> install;
  // The controller of the kind in node.
  std::function<Control*(INode* node)> find;
  // The user's edit (inside an undoable step).
  std::function<void(Control* ctrl, INode* target)> edit;
  // Whether ctrl carries the edit.
  std::function<bool(Control* ctrl)> edited;
};

// Makes a plain float controller through the class factory. The cast relies on this superclass and
// class pair yielding a Control. The reaction case uses it as a driver.
inline Control* NewFloat() {
  return static_cast<Control*>(CreateInstance(CTRL_FLOAT_CLASS_ID, FLOAT_CONTROL_CLASS_ID));
}

// Goes through FindBaseObject so the box's own block 0 is reached even when modifiers wrap the
// object. The reaction case depends on that block holding box_height.
inline IParamBlock2* BoxParams(INode* node) { return node->GetObjectRef()->FindBaseObject()->GetParamBlock(0); }

// In every case, install and find reach the same slot: the rotation, position or whole transform
// controller, or box_height. So find on another node, such as a reloaded one, meets whatever sits
// where install put the controller.
inline const ControllerCase kCases[] = {
    {"EulerAxisOrder", Class_ID(0x30026, 0),
     [](INode* node) -> Control* {
       // A new Euler controller takes over the node's rotation slot, which find reads back.
       auto* euler = new EulerXYZControl(false);
       node->GetTMController()->SetRotationController(euler);
       return euler;
     },
     [](INode* node) { return node->GetTMController()->GetRotationController(); },
     [](Control* c, INode*) {
       // Asks for the Euler interface without a null check, so ctrl must answer I_EULERCTRL. The
       // edit changes only the axis order, to ZXY.
       static_cast<IEulerControl*>(c->GetInterface(I_EULERCTRL))->SetOrder(RotationValue::kZXY);
     },
     [](Control* c) {
       // A null controller, or one without the Euler interface, answers false rather than
       // crashing.
       auto* euler = c ? static_cast<IEulerControl*>(c->GetInterface(I_EULERCTRL)) : nullptr;
       return euler && euler->GetOrder() == RotationValue::kZXY;
     }},
    {"PRSInheritance", Class_ID(0x30027, 0), [](INode* node) { return node->GetTMController(); },
     [](INode* node) { return node->GetTMController(); },
     [](Control* c, INode*) { c->SetInheritanceFlags(INHERIT_ROT_Z, FALSE); },
     [](Control* c) { return c && c->GetInheritanceFlags() == INHERIT_ROT_Z; }},
    {"LinkParameters", Class_ID(0x3000D, 0),
     [](INode* node) -> Control* {
       // The link controller replaces the whole transform controller, not a sub-controller, so
       // find reads GetTMController itself.
       auto* link = new LinkControl(false);
       node->SetTMController(link);
       return link;
     },
     [](INode* node) { return node->GetTMController(); },
     [](Control* c, INode*) { c->GetParamBlock(0)->SetValue(link_key_mode, 0, 2); },
     [](Control* c) { return c && c->GetParamBlock(0) && c->GetParamBlock(0)->GetInt(link_key_mode) == 2; }},
    {"ConstraintTargetAdded", Class_ID(0x3001F, 0),
     [](INode* node) -> Control* {
       // A position constraint goes into the position slot of the node's transform controller.
       auto* constraint = new ConstraintControl(POSITION_CONSTRAINT_CLASS_ID);
       node->GetTMController()->SetPositionController(constraint);
       return constraint;
     },
     [](INode* node) { return node->GetTMController()->GetPositionController(); },
     [](Control* c, INode* target) {
       // The dynamic_cast assumes the constraint interface is an IConstraintTargets. Nothing is
       // checked before AppendTarget, so ctrl must be the installed constraint.
       auto* targets = dynamic_cast<IConstraintTargets*>(c->GetInterface(IID_POSITION_CONSTRAINT));
       targets->AppendTarget(target, 50.0f);
     },
     [](Control* c) {
       auto* targets = c ? dynamic_cast<IConstraintTargets*>(c->GetInterface(IID_POSITION_CONSTRAINT)) : nullptr;
       // Needs exactly one target of weight 50. An edit applied twice leaves two targets and reads
       // as not edited, as does a target kept with another weight.
       return targets && targets->GetNumTargets() == 1 && targets->GetWeight(0) == 50.0f;
     }},
    {"OrientationTargetAdded", Class_ID(0x3001F, 0),
     [](INode* node) -> Control* {
       // An orientation constraint goes into the rotation slot, which find reads back.
       auto* constraint = new ConstraintControl(ORIENTATION_CONSTRAINT_CLASS_ID);
       node->GetTMController()->SetRotationController(constraint);
       return constraint;
     },
     [](INode* node) { return node->GetTMController()->GetRotationController(); },
     [](Control* c, INode* target) {
       // Appends target with weight 1. The check below counts targets only and ignores the weight.
       dynamic_cast<IConstraintTargets*>(c->GetInterface(IID_ORIENTATION_CONSTRAINT))->AppendTarget(target, 1.0f);
     },
     [](Control* c) {
       auto* targets = c ? dynamic_cast<IConstraintTargets*>(c->GetInterface(IID_ORIENTATION_CONSTRAINT)) : nullptr;
       return targets && targets->GetNumTargets() == 1;
     }},
    {"PathTargetAdded", Class_ID(0x3001F, 0),
     [](INode* node) -> Control* {
       // A path constraint also takes the position slot, like the position constraint case.
       auto* constraint = new ConstraintControl(PATH_CONSTRAINT_CLASS_ID);
       node->GetTMController()->SetPositionController(constraint);
       return constraint;
     },
     [](INode* node) { return node->GetTMController()->GetPositionController(); },
     [](Control* c, INode* target) {
       // Weight 50 is given, but edited counts only the targets.
       dynamic_cast<IConstraintTargets*>(c->GetInterface(IID_PATH_CONSTRAINT))->AppendTarget(target, 50.0f);
     },
     [](Control* c) {
       auto* targets = c ? dynamic_cast<IConstraintTargets*>(c->GetInterface(IID_PATH_CONSTRAINT)) : nullptr;
       return targets && targets->GetNumTargets() == 1;
     }},
    {"LookAtTargetAdded", Class_ID(0x3001F, 0),
     [](INode* node) -> Control* {
       // A look-at constraint goes into the rotation slot.
       auto* constraint = new ConstraintControl(LOOKAT_CONSTRAINT_CLASS_ID);
       node->GetTMController()->SetRotationController(constraint);
       return constraint;
     },
     [](INode* node) { return node->GetTMController()->GetRotationController(); },
     [](Control* c, INode* target) {
       dynamic_cast<IConstraintTargets*>(c->GetInterface(IID_LOOKAT_CONSTRAINT))->AppendTarget(target, 1.0f);
     },
     [](Control* c) {
       auto* targets = c ? dynamic_cast<IConstraintTargets*>(c->GetInterface(IID_LOOKAT_CONSTRAINT)) : nullptr;
       return targets && targets->GetNumTargets() == 1;
     }},
    {"ReactionEdited", Class_ID(0x30024, 0),
     [](INode* node) -> Control* {
       // A float reaction controller, which then gets a driver and one entry before it is wired
       // into the box.
       auto* reaction = new ReactionControl(FLOAT_REACTION_CLASS_ID, false);
       // The driver is a fresh plain float. It is set before the entry is added.
       reaction->SetDriver(NewFloat());
       reaction->GetReactions()->AddEntry(0, 0.0f, Point3(10, 0, 0));
       // Puts the reaction on box_height at time 0. This is why find reads the same parameter
       // back.
       BoxParams(node)->SetController(box_height, 0, reaction, FALSE);
       return reaction;
     },
     [](INode* node) { return BoxParams(node)->GetController(box_height); },
     [](Control* c, INode*) {
       // The edit writes 33 at time 0 straight through the controller's SetValue.
       float height = 33.0f;
       c->SetValue(0, &height);
     },
     [](Control* c) {
       // v starts at 0, so a null controller reads 0 and fails the comparison with 33.
       float v = 0;
       Interval valid = FOREVER;
       if (c) c->GetValue(0, &v, valid);
       // Exact comparison holds because 33.0f is exactly representable, so the value read back
       // must equal the one written.
       return v == 33.0f;
     }},
};

}  // namespace controllercases
