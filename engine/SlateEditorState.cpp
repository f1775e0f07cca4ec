#include "engine/SlateEditorState.h"

#include "core/WindowUtils.h"

// The views' nodes are not yet recorded: the host's Slate editor keeps no
// nodes of referenced items across an operation in this build.
void RecordSlateEditorState() {
  if (!GetSlateEditorInterface()) return;
}

void RestoreSlateEditorState() {
  if (!GetSlateEditorInterface()) return;
}
