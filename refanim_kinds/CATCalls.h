// The calls the CAT kinds make into the host's CAT: interface ids, function
// ids, and typed invocations. A result of another type than the caller
// expects counts as no value (0, an empty text, null), and a missing
// interface is never an error: the caller gets no value and knows it.
#pragma once

#include "FunctionPublishing.h"
#include "Geometry.h"
#include "INodeTab.h"
#include "WStr.h"

class Animatable;
class INode;
class ReferenceTarget;

namespace cat {

constexpr Interface_ID kParentInterface(0x686d5371, 0x0aa835ec);
constexpr Interface_ID kLayerRootInterface(0x53b56707, 0x26d31718);
constexpr Interface_ID kControlInterface(0x00d83dc1, 0x4c851b6c);
constexpr Interface_ID kMotionInterface(0x28741055, 0x00e820f7);
constexpr Interface_ID kLimbInterface(0x230756c7, 0x64d04246);
constexpr Interface_ID kTransformInterface(0x1d956991, 0x7a721746);

constexpr Class_ID kParentControlClassID(0x022d5030, 0x4344191c);
constexpr Class_ID kBoneObjectClassID(0x73dc4833, 0x65c93caa);
constexpr Class_ID kHubObjectClassID(0x2e6a0c09, 0x43d5c9c0);
constexpr Class_ID kWatchedControlClassID(0x1cbb1d2f, 0x30ea5264);
constexpr Class_ID kAddedObjectClassID(0x67a52f20, 0x2eac1b81);
constexpr Class_ID kAddedControlClassID(0x71af1a7d, 0x71c05de1);
constexpr Class_ID kLayerTransClassID(0x18d026a1, 0x347d1cf3);
constexpr Class_ID kLayerTransSkipClassID(0x6e341cba, 0x6f9c52ca);
constexpr ULONG kUncountedBoneControlPartA = 0x38095b21;

// CAT parent.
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
// Layer root.
constexpr FunctionID kAppendLayer = 0;
constexpr FunctionID kRemoveLayer = 2;
constexpr FunctionID kGetLayerIndexA = 22;
constexpr FunctionID kSetLayerIndexA = 23;
constexpr FunctionID kGetLayerIndexB = 24;
constexpr FunctionID kSetLayerIndexB = 25;
constexpr FunctionID kGetTrackDisplay = 26;
constexpr FunctionID kSetTrackDisplay = 27;
// CAT control.
constexpr FunctionID kGetLayerName = 1;
constexpr FunctionID kGetLayerColour = 3;
constexpr FunctionID kSetLayerColour = 4;
constexpr FunctionID kGetLayerType = 5;
constexpr FunctionID kGetLayerEnabled = 6;
constexpr FunctionID kSetLayerEnabled = 7;
constexpr FunctionID kGetTransformNodeOn = 8;
constexpr FunctionID kSetTransformNodeOn = 9;
constexpr FunctionID kGetCATParentNode = 9;
constexpr FunctionID kGetRemoveDisp = 10;
constexpr FunctionID kGetPartName = 10;
constexpr FunctionID kSetRemoveDisp = 11;
// CATMotion.
constexpr FunctionID kLoadPreset = 1;
constexpr FunctionID kAddSubLayer = 3;
constexpr FunctionID kGetStepMasks = 11;
constexpr FunctionID kSetStepMasks = 12;
// Limb.
constexpr FunctionID kCreateIKTarget = 0;
constexpr FunctionID kCreateUpNode = 3;
constexpr FunctionID kGetIKTarget = 9;
constexpr FunctionID kGetUpNode = 10;
constexpr FunctionID kHasFootprints = 11;
constexpr FunctionID kIsArm = 12;
// CAT transform.
constexpr FunctionID kGetTransform = 8;
constexpr FunctionID kSetTransform = 9;

// The interface of anim, or null (also for a null anim).
FPInterface* GetInterface(Animatable* anim, Interface_ID id);
bool Has(Animatable* anim, Interface_ID id);

// Typed results of a call without arguments. ok (when given) says whether
// a value of the expected type came back.
int CallInt(FPInterface* fpi, FunctionID fid, bool* ok = nullptr);
float CallFloat(FPInterface* fpi, FunctionID fid, bool* ok = nullptr);
WStr CallText(FPInterface* fpi, FunctionID fid, bool* ok = nullptr);
INode* CallNode(FPInterface* fpi, FunctionID fid);
ReferenceTarget* CallTarget(FPInterface* fpi, FunctionID fid);
INodeTab CallNodeTab(FPInterface* fpi, FunctionID fid);
bool CallColour(FPInterface* fpi, FunctionID fid, Color& out);
bool CallMatrix(FPInterface* fpi, FunctionID fid, Matrix3& out);
// A call with a time and no arguments (creation functions).
void CallAtTimeZero(FPInterface* fpi, FunctionID fid);

// Calls with arguments; their results are not used.
void SetIndex(FPInterface* fpi, FunctionID fid, int value);
void SetInt(FPInterface* fpi, FunctionID fid, int value);
void SetBool(FPInterface* fpi, FunctionID fid, bool value);
void SetFloat(FPInterface* fpi, FunctionID fid, float value);
void SetText(FPInterface* fpi, FunctionID fid, const WStr& text);
void SetColour(FPInterface* fpi, FunctionID fid, const Color& c);
void SetMatrix(FPInterface* fpi, FunctionID fid, const Matrix3& m);

}  // namespace cat
