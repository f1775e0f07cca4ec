// Windows and editors of the host the plug-in deals with around its
// operations.
#pragma once

#include "FunctionPublishing.h"
#include "WStr.h"

// The core interface of the Slate material editor.
constexpr Interface_ID SLATE_EDITOR_INTERFACE_ID(0x36a243ee, 0x39b331d6);

// Destroys the top-level windows titled "Particle View", at most 10.
void CloseParticleViewWindows();
// The active window's title, at most 254 characters.
WStr GetActiveWindowTitle();
// The Slate material editor's core interface, or null. The first one found
// is kept for the rest of the process; a null answer is not kept.
FPInterface* GetSlateEditorInterface();
// Forgets the kept Slate editor interface (tests that rebuild the host).
void ForgetSlateEditorInterface();
