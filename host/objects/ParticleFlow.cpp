/*
 * Hands back the object itself, so null gives null.
 */
#include "ParticleFlow.h"

Object* GetPFObject(Object* obj) { return obj; }
