// The Particle Flow library's entry point for plug-ins: the particle
// object behind a scene object, which answers the Particle Flow interfaces.
// In this host the particle system's objects answer those interfaces
// themselves, so the particle object of an object is the object itself;
// objects that are not part of a particle system simply answer none of
// the interfaces.
#pragma once

#include "Object.h"

// Null for null.
HOST_API Object* GetPFObject(Object* obj);
