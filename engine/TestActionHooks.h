// The developer test actions behind the "Action" functions of the global and
// the per-helper script interface. The engine only passes those calls on:
// the actions themselves (testing_actions/) use the engine, and the module
// puts them in this table when it initializes, so the engine never depends
// on them. Until then the global action does nothing and the helper's
// answers 0.
#pragma once

#include "FunctionPublishing.h"
#include "ReferenceTarget.h"

struct TestActionHooks {
  // The global action: with iface its description is printed, otherwise
  // test index runs (value is an angle in degrees).
  void (*global)(int index, ReferenceTarget* ref, FPInterface* iface, int index2, int index3, float value) = nullptr;
  // The helper's action; its answer is the call's result.
  int (*helper)(int index, ReferenceTarget* target) = nullptr;
};

void SetTestActionHooks(const TestActionHooks& hooks);
const TestActionHooks& GetTestActionHooks();
