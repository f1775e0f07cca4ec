// The developer test actions of the per-helper script interface ("Action",
// function 6). The helper they are called on and the ref argument are not
// used: each test works on fixed objects of the open scene, looked up by
// the host's default names, and prints to the listener. The ones that
// unlink bones, swap objects, create and delete thousands of nodes or
// make masses of records run only with the developer switch on.
#pragma once

#include "ReferenceTarget.h"

// Runs test index; the answer is the script call's result (0, or a
// negative code when the biped a biped test needs is missing).
int RunHelperTestAction(int index, ReferenceTarget* target);
