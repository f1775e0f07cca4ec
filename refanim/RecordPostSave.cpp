/*
 * Keeps a never-freed list of post-save callbacks tied to record handles; arming skips an already
 * armed function and record pair, and running empties the list before calling each callback whose
 * record still exists.
 */
#include "refanim/RecordPostSave.h"

#include <algorithm>
#include <vector>

namespace {

struct ArmedRecord {
  RecordPostSaveFn fn;
  void* param;
  AnimHandle record;
};

std::vector<ArmedRecord>& Armed() {
  static auto* armed = new std::vector<ArmedRecord>();
  return *armed;
}

}  // namespace

bool ArmRecordPostSave(RecordPostSaveFn fn, void* param, Animatable* record) {
  const AnimHandle handle = Animatable::GetHandleByAnim(record);
  std::vector<ArmedRecord>& armed = Armed();
  const bool known = std::any_of(armed.begin(), armed.end(), [&](const ArmedRecord& a) {
    return a.fn == fn && a.record == handle;
  });
  // A duplicate keeps the first param, and arming still reports success.
  if (!known) armed.push_back({fn, param, handle});
  return true;
}

void DisarmRecordPostSave(RecordPostSaveFn fn, Animatable* record) {
  const AnimHandle handle = Animatable::GetHandleByAnim(record);
  std::vector<ArmedRecord>& armed = Armed();
  armed.erase(std::remove_if(armed.begin(), armed.end(),
                             [&](const ArmedRecord& a) { return a.fn == fn && a.record == handle; }),
              armed.end());
}

void RunRecordPostSaves() {
  std::vector<ArmedRecord> due;
  // Swapping first lets a callback arm again for the next save without touching the list being
  // run.
  due.swap(Armed());
  for (const ArmedRecord& entry : due) {
    // Handles are never reused: a record found is the one armed.
    if (!Animatable::GetAnimByHandle(entry.record)) continue;
    // Exceptions are swallowed so later callbacks still run.
    try {
      entry.fn(entry.param, nullptr);
    } catch (...) {
    }
  }
}
