#include "core/PlaceholderMakers.h"

#include "CreateInstance.h"
#include "core/EmptyBaseObject.h"
#include "core/EmptyShape.h"

Object* CreateStandInObject(Animatable* target) {
  if (target && target->SuperClassID() == SHAPE_CLASS_ID) return new EmptyShape;
  return new EmptyBaseObject;
}

Control* CreateDefaultController(SClass_ID superClassID, Class_ID classID) {
  SClass_ID sc = superClassID;
  Class_ID cid = classID;
  switch (superClassID) {
    case CTRL_FLOAT_CLASS_ID: cid = FLOAT_CONTROL_CLASS_ID; break;
    case CTRL_POINT3_CLASS_ID: cid = POINT3_CONTROL_CLASS_ID; break;
    case CTRL_MATRIX3_CLASS_ID: cid = PRS_CONTROL_CLASS_ID; break;
    case CTRL_POSITION_CLASS_ID: cid = POSITION_CONTROL_CLASS_ID; break;
    case CTRL_ROTATION_CLASS_ID: cid = ROTATION_CONTROL_CLASS_ID; break;
    case CTRL_SCALE_CLASS_ID: cid = SCALE_CONTROL_CLASS_ID; break;
    case CTRL_POINT4_CLASS_ID: cid = POINT4_CONTROL_CLASS_ID; break;
    default: sc = CTRL_POINT4_CLASS_ID; break;
  }
  auto* anim = static_cast<Animatable*>(CreateInstance(sc, cid));
  if (!anim) return nullptr;
  // A class registered under a controller superclass is a controller; one
  // that is not (a foreign class with the same ids) is not handed out.
  auto* ctrl = dynamic_cast<Control*>(anim);
  if (!ctrl) anim->DeleteThis();
  return ctrl;
}
