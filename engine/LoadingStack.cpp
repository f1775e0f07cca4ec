/*
 * Keeps one stack of merging file paths, shared by reference with its callers.
 */
#include "engine/LoadingStack.h"

namespace {
StringTab loadingStack;
}  // namespace

StringTab& GetLoadingStack() { return loadingStack; }

void ClearLoadingStack() { ClearStringTab(loadingStack); }
