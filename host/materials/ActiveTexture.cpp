// The map a material shows in the viewport: kept by the material, set
// through the core interface as the material editor's "Show Map in
// Viewport" button does.
#include "Hold.h"
#include "Interface.h"
#include "Mtl.h"
#include "RefMessages.h"

Texmap* Mtl::GetActiveTexmap() {
  Animatable* anim = activeTexmap_ ? Animatable::GetAnimByHandle(activeTexmap_) : nullptr;
  return dynamic_cast<Texmap*>(anim);
}

void Mtl::SetActiveTexmap(Texmap* map) {
  const AnimHandle next = map ? map->GetHandle() : 0;
  if (next == activeTexmap_) return;
  activeTexmap_ = next;
  NotifyDependents(FOREVER, kActiveTexmapPart, REFMSG_CHANGE);
}

namespace {

// Undo puts the material's previous map back on show.
class ActiveTexmapRestore : public RestoreObj {
 public:
  ActiveTexmapRestore(Mtl* mtl, Texmap* before, Texmap* after)
      : mtl_(mtl->GetHandle()), before_(before ? before->GetHandle() : 0), after_(after ? after->GetHandle() : 0) {}
  void Restore(int) override { Apply(before_); }
  void Redo() override { Apply(after_); }

 private:
  void Apply(AnimHandle map) {
    auto* mtl = dynamic_cast<Mtl*>(Animatable::GetAnimByHandle(mtl_));
    if (mtl) mtl->SetActiveTexmap(map ? dynamic_cast<Texmap*>(Animatable::GetAnimByHandle(map)) : nullptr);
  }
  AnimHandle mtl_;
  AnimHandle before_;
  AnimHandle after_;
};

void Show(Mtl* mtl, Texmap* map) {
  Texmap* before = mtl->GetActiveTexmap();
  if (before == map) return;
  if (theHold.Holding()) theHold.Put(new ActiveTexmapRestore(mtl, before, map));
  mtl->SetActiveTexmap(map);
}

}  // namespace

void Interface::ActivateTexture(Texmap* map, Mtl* mtl, int) {
  if (mtl) Show(mtl, map);
}

void Interface::DeActivateTexture(Texmap* map, Mtl* mtl, int) {
  if (mtl && map && mtl->GetActiveTexmap() == map) Show(mtl, nullptr);
}
