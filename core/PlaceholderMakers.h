// Makers of stand-ins: the placeholder object that takes a referenced
// object's place, and a fresh host controller of a given kind.
#pragma once

#include "Control.h"
#include "Object.h"

// A new EmptyShape for a shape (superclass 0x40), else (null included) a
// new EmptyBaseObject.
Object* CreateStandInObject(Animatable* target);
// A new host controller for the superclass: the host's standard class of
// that kind, or classID under superclass 0x9012 for any other superclass.
// Null when the host has no such class.
Control* CreateDefaultController(SClass_ID superClassID, Class_ID classID);
