// The fixture of the tests that try a kind's record on its own, next to the
// objects it records: what a test makes is kept through Keep and freed at
// the test's end, newest first, so records go before their objects.
#pragma once

#include <vector>

#include "core/ClassRegistry.h"
#include "tests/refanim_kinds/ReloadScriptScene.h"

namespace kindstest {

class RecordScriptScene : public ReloadScriptScene {
 protected:
  void TearDown() override {
    for (auto it = kept_.rbegin(); it != kept_.rend(); ++it)
      if (auto* alive = dynamic_cast<ReferenceMaker*>(Animatable::GetAnimByHandle(*it))) alive->DeleteMe();
    ReloadScriptScene::TearDown();
  }
  // Freed at the test's end; an object is held by the scene meanwhile.
  template <class T>
  T* Keep(T* obj) {
    if (obj->SuperClassID() != REFANIM_SUPERCLASS_ID) obj->HoldInScene();
    kept_.push_back(obj->GetHandle());
    return obj;
  }

 private:
  std::vector<AnimHandle> kept_;
};

}  // namespace kindstest
