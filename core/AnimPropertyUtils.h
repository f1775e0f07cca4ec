// The property list every host animatable carries: small objects with an
// id that others attach to it (the plug-in's markers live there).
#pragma once

#include "Animatable.h"

// Appends prop (the list owns it from now on); answers its index.
int AddAnimProperty(Animatable* anim, AnimProperty* prop);
// The first property with this id, or null.
AnimProperty* GetAnimProperty(Animatable* anim, DWORD id);
// Removes every entry that is prop and deletes prop once, unless it answers
// TRUE to DontDelete. FALSE (and nothing deleted) when prop is not listed.
BOOL RemoveAnimProperty(Animatable* anim, AnimProperty* prop);
