#include "engine/ReferenceFileDialog.h"

// No file dialog is offered yet: every browse counts as cancelled.
BOOL BrowseReferenceFile(const WStr& /*folder*/, const WStr& /*title*/, StringTab& /*result*/) { return FALSE; }
