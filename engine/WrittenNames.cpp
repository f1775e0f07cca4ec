#include "engine/WrittenNames.h"

#include <algorithm>

#include "Mtl.h"
#include "Modifier.h"
#include "engine/VantorelHelper.h"
#include "model/RefMaterial.h"
#include "model/RefNode.h"
#include "refanim/RefAnim.h"

namespace {

WrittenNamesCapture*& Pending() {
  static WrittenNamesCapture* pending = nullptr;
  return pending;
}

long Occurrences(const StringTab& names, const WStr& name) {
  long n = 0;
  for (const WStr* entry : names) n += entry && *entry == name ? 1 : 0;
  return n;
}

VantorelHelper* HelperOf(AnimHandle handle) {
  return dynamic_cast<VantorelHelper*>(Animatable::GetAnimByHandle(handle));
}

}  // namespace

WrittenNamesCapture::WrittenNamesCapture(VantorelHelper* helper)
    : helper_(Animatable::GetHandleByAnim(helper)), outer_(Pending()) {
  Pending() = this;
}

WrittenNamesCapture::~WrittenNamesCapture() { Pending() = outer_; }

void WrittenNamesCapture::TakeNow() {
  WrittenNamesCapture* capture = Pending();
  if (!capture || capture->taken_) return;
  capture->taken_ = true;
  VantorelHelper* helper = HelperOf(capture->helper_);
  if (!helper) return;
  Tab<Modifier*> mods;
  std::vector<AnimHandle> stack;
  for (RefNode* record : helper->RefNodes()) {
    INode* node = record ? record->GetNode() : nullptr;
    if (!node) continue;
    const AnimHandle handle = Animatable::GetHandleByAnim(record);
    WStr written(node->GetName());
    WStr known = record->GetNameRef() != written ? record->GetNameRef() : WStr();
    capture->names_.push_back({handle, std::move(written), std::move(known)});
    mods.SetCount(0);
    record->GetUserAddedModifiers(mods);
    for (int i = 0; i < mods.Count(); ++i) capture->added_.push_back({handle, Animatable::GetHandleByAnim(mods[i])});
    if (record->NoteWrittenStack(stack)) {
      capture->stacks_.push_back({handle, std::move(stack)});
      stack = {};
    }
    capture->NoteEdits(record);
  }
  for (RefMaterial* record : helper->RefMaterials()) {
    Mtl* material = record ? record->GetMaterial() : nullptr;
    if (!material) continue;
    capture->names_.push_back({Animatable::GetHandleByAnim(record), material->GetName(), WStr()});
    capture->NoteEdits(record);
  }
  for (const WStr* name : helper->NodesToDelete())
    if (name) capture->deleted_.push_back(*name);
}

void WrittenNamesCapture::NoteEdits(RefBase* owner) {
  const Tab<RefAnim*> records = owner->GetRefAnims();
  std::vector<AnimHandle> written;
  for (int i = 0; i < records.Count(); ++i) {
    RefAnim* record = records[i];
    // A record without a flag follows the file: it holds no edit.
    if (!record || record->FlagBits() == 0) continue;
    if (!record->NoteWrittenEdits(written)) continue;
    edits_.push_back({Animatable::GetHandleByAnim(record), std::move(written)});
    written = {};
  }
}

// A renamed node a callback deleted after the write is in the file under
// the name written; its deletion, noted under the name its record knew,
// would find nothing there at the next reload and the node would be back.
// The deletion is noted under the written name instead. It is one beyond
// the names noted at the write, the one the deletion appended last. No
// undo entry: the write ends at a point no undo goes back past.
void WrittenNamesCapture::NoteDeletionsUnderWrittenNames(VantorelHelper* helper) {
  StringTab& noted = helper->NodesToDelete();
  for (const Entry& entry : names_) {
    if (entry.recordName.isNull()) continue;
    auto* record = dynamic_cast<RefNode*>(Animatable::GetAnimByHandle(entry.record));
    if (record && record->GetOwner() == helper) continue;
    const long atWrite = std::count(deleted_.begin(), deleted_.end(), entry.recordName);
    if (Occurrences(noted, entry.recordName) <= atWrite) continue;
    for (int i = noted.Count() - 1; i >= 0; --i)
      if (noted[i] && *noted[i] == entry.recordName) {
        *noted[i] = entry.name;
        break;
      }
  }
}

void WrittenNamesCapture::Follow() {
  VantorelHelper* helper = HelperOf(helper_);
  if (!helper) return;
  for (const Entry& entry : names_) {
    Animatable* anim = Animatable::GetAnimByHandle(entry.record);
    if (auto* record = dynamic_cast<RefNode*>(anim)) {
      if (record->GetOwner() == helper && record->GetNameRef() != entry.name) record->FollowFileName(entry.name);
    } else if (auto* material = dynamic_cast<RefMaterial*>(anim)) {
      if (material->GetOwner() == helper && material->GetName() != entry.name) material->FollowFileName(entry.name);
    }
  }
  for (const Added& entry : added_) {
    auto* record = dynamic_cast<RefNode*>(Animatable::GetAnimByHandle(entry.record));
    auto* mod = dynamic_cast<Modifier*>(Animatable::GetAnimByHandle(entry.modifier));
    if (record && mod && record->GetOwner() == helper) record->FollowFileModifier(mod);
  }
  NoteDeletionsUnderWrittenNames(helper);
  // A name deleted again since the write (by a callback) stands for a node
  // the file holds: a name is dropped only when the list holds it as often
  // as it did at the write.
  for (size_t i = 0; i < deleted_.size(); ++i) {
    const WStr& name = deleted_[i];
    const auto before = deleted_.begin() + static_cast<long>(i);
    if (std::find(deleted_.begin(), before, name) != before) continue;
    if (Occurrences(helper->NodesToDelete(), name) == std::count(deleted_.begin(), deleted_.end(), name))
      helper->ForgetDeletedNode(name);
  }
  for (const Stack& entry : stacks_) {
    auto* record = dynamic_cast<RefNode*>(Animatable::GetAnimByHandle(entry.record));
    if (record && record->GetOwner() == helper) record->FollowWrittenStack(entry.modifiers);
  }
  for (const Edits& entry : edits_) {
    // A record a kind's follow let go is gone, or no longer the helper's.
    VantorelHelper* current = HelperOf(helper_);
    if (!current) return;
    auto* record = dynamic_cast<RefAnim*>(Animatable::GetAnimByHandle(entry.record));
    if (!record || record->GetHelper() != static_cast<ReferenceServices*>(current)) continue;
    record->FollowWrittenFile(entry.written);
  }
}
