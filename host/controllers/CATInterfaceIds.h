// The published interfaces of the host's CAT character rigs, their
// function ids, and the class ids of the rig's parts. The rig parts answer
// these interfaces only through function publishing (Invoke by id), as the
// host's CAT does; nothing else of a rig is public.
#pragma once

#include "FunctionPublishing.h"

// The CAT parent: the transform controller of a rig's root node.
constexpr Interface_ID CAT_PARENT_INTERFACE(0x686d5371, 0x0aa835ec);
// The animation layers of a rig (asked of the CAT parent or its layer root).
constexpr Interface_ID CAT_LAYER_ROOT_INTERFACE(0x53b56707, 0x26d31718);
// Any CAT part: a layer, a limb, a hub or bone controller.
constexpr Interface_ID CAT_CONTROL_INTERFACE(0x00d83dc1, 0x4c851b6c);
// A CATMotion (walk cycle) layer.
constexpr Interface_ID CAT_MOTION_INTERFACE(0x28741055, 0x00e820f7);
// A limb (leg, arm).
constexpr Interface_ID CAT_LIMB_INTERFACE(0x230756c7, 0x64d04246);
// A rig part's transform.
constexpr Interface_ID CAT_TRANSFORM_INTERFACE(0x1d956991, 0x7a721746);

constexpr Class_ID CAT_PARENT_TRANS_CLASS_ID(0x022d5030, 0x4344191c);
constexpr Class_ID CAT_BONE_OBJECT_CLASS_ID(0x73dc4833, 0x65c93caa);
constexpr Class_ID CAT_HUB_OBJECT_CLASS_ID(0x2e6a0c09, 0x43d5c9c0);
constexpr Class_ID CAT_LAYER_ROOT_CLASS_ID(0x5a3c1001, 0x1f20a001);
constexpr Class_ID CAT_ANIM_LAYER_CLASS_ID(0x5a3c1002, 0x1f20a002);
constexpr Class_ID CAT_MOTION_BRANCH_CLASS_ID(0x5a3c1003, 0x1f20a003);
constexpr Class_ID CAT_PART_CONTROL_CLASS_ID(0x5a3c1004, 0x1f20a004);
constexpr Class_ID CAT_LIMB_CONTROL_CLASS_ID(0x5a3c1005, 0x1f20a005);
// The transform controller of a hub (pelvis, ribcage).
constexpr Class_ID CAT_HUB_CONTROL_CLASS_ID(0x1cbb1d2f, 0x30ea5264);

// CAT parent functions.
namespace catparent {
constexpr FunctionID kCreateOptionalNode = 5;
constexpr FunctionID kGetCATMode = 6;
constexpr FunctionID kSetCATMode = 7;
constexpr FunctionID kGetCATUnits = 10;
constexpr FunctionID kSetCATUnits = 11;
constexpr FunctionID kGetColourMode = 12;
constexpr FunctionID kSetColourMode = 13;
constexpr FunctionID kGetLengthAxis = 14;
constexpr FunctionID kSetLengthAxis = 15;
constexpr FunctionID kGetRootHub = 17;
constexpr FunctionID kGetRigNodes = 21;
constexpr FunctionID kGetOptionalNode = 23;
}  // namespace catparent

// Layer root functions.
namespace catlayers {
constexpr FunctionID kAppendLayer = 0;
constexpr FunctionID kRemoveLayer = 2;
constexpr FunctionID kGetIndexA = 22;
constexpr FunctionID kSetIndexA = 23;
constexpr FunctionID kGetIndexB = 24;
constexpr FunctionID kSetIndexB = 25;
constexpr FunctionID kGetTrackDisplay = 26;
constexpr FunctionID kSetTrackDisplay = 27;
}  // namespace catlayers

// CAT control functions (a layer answers 1 to 11; a limb or hub 10; a rig
// part controller 9 and 10).
namespace catcontrol {
constexpr FunctionID kGetName = 1;
constexpr FunctionID kGetColour = 3;
constexpr FunctionID kSetColour = 4;
constexpr FunctionID kGetTypeName = 5;
constexpr FunctionID kGetEnabled = 6;
constexpr FunctionID kSetEnabled = 7;
constexpr FunctionID kGetTransformNodeOn = 8;
constexpr FunctionID kSetTransformNodeOn = 9;
constexpr FunctionID kGetCATParentNode = 9;  // of a rig part controller
constexpr FunctionID kGetRemoveDisp = 10;
constexpr FunctionID kGetPartName = 10;  // of a limb, hub or part controller
constexpr FunctionID kSetRemoveDisp = 11;
}  // namespace catcontrol

// CATMotion functions.
namespace catmotion {
constexpr FunctionID kLoadPreset = 1;
constexpr FunctionID kAddSubLayer = 3;
constexpr FunctionID kGetStepMasks = 11;
constexpr FunctionID kSetStepMasks = 12;
}  // namespace catmotion

// Limb functions.
namespace catlimb {
constexpr FunctionID kCreateIKTarget = 0;
constexpr FunctionID kCreateUpNode = 3;
constexpr FunctionID kGetIKTarget = 9;
constexpr FunctionID kGetUpNode = 10;
constexpr FunctionID kHasFootprints = 11;
constexpr FunctionID kIsArm = 12;
}  // namespace catlimb

// CAT transform functions.
namespace cattransform {
constexpr FunctionID kGetTransform = 8;
constexpr FunctionID kSetTransform = 9;
}  // namespace cattransform
