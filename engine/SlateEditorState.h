// The Slate material editor's views around an operation: the nodes of
// referenced items are recorded and taken out of the views before the
// operation and put back after it.
#pragma once

// Without the Slate editor both return at once.
void RecordSlateEditorState();
void RestoreSlateEditorState();
