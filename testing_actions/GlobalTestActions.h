// The developer test actions of the global script interface ("Action"):
// an interface dump, or one numbered test or timing on fixed objects of the
// open scene, printed to the listener. Nothing in the plug-in depends on
// them. The destructive ones (saving over the scene file, stripping
// attributes, dropping records, resetting overrides) run only with the
// developer switch on (DeveloperSetting.h).
#pragma once

#include "FunctionPublishing.h"
#include "ReferenceTarget.h"

// Fixed objects the tests look up by the host's default names.
constexpr const MCHAR* kTestSphereName = L"Sphere001";
constexpr const MCHAR* kTestSecondSphereName = L"Sphere002";
constexpr const MCHAR* kTestBipedName = L"Bip001";
constexpr const MCHAR* kTestIniKey = L"TestActionKey";
// The degree-to-radian factor the angle argument is taken with.
constexpr float kTestDegreesToRadians = 0.017453292f;
// The factor rotations read back are turned into degrees with.
constexpr float kTestRadiansToDegrees = 57.29578f;

// With iface: its description is printed (index ignored). Otherwise test
// index runs; value is an angle in degrees.
void RunTestAction(int index, ReferenceTarget* ref, FPInterface* iface, int index2, int index3, float value);

// The interface dump alone.
void PrintInterfaceDescription(FPInterface* iface);
