// The developer switch of the test actions. The actions that overwrite
// files, strip attributes, drop records, create and delete thousands of
// nodes or reset overrides run only while "DeveloperTestActions" in the
// plug-in's INI section holds a number other than 0; it is off when the key
// is missing, so no ordinary script sets one off by accident.
#pragma once

#include "HostTypes.h"

// Read on every call.
BOOL AreDestructiveTestActionsAllowed();
// Writes the key (1 or 0).
void SetDestructiveTestActionsAllowed(BOOL on);
// When the switch is off: prints to the listener that the action was
// refused and answers FALSE; answers TRUE when it is on.
BOOL MayRunDestructiveTestAction(const MCHAR* owner, int index);
