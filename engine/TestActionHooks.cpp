/*
 * Keeps one table of test-action hooks, replaced whole by each set; the helper's Action passes its
 * calls to the table's helper hook.
 */
#include "engine/TestActionHooks.h"

#include "engine/VantorelHelper.h"

namespace {

TestActionHooks hooks;

}  // namespace

void SetTestActionHooks(const TestActionHooks& table) { hooks = table; }

const TestActionHooks& GetTestActionHooks() { return hooks; }

int VantorelHelper::Action(int index, ReferenceTarget* target) {
  // Answers 0 while no helper hook is set.
  return hooks.helper ? hooks.helper(index, target) : 0;
}
