/*
 * A TextPlus geometry object keeps its parameter block at reference 0 and a separate element list
 * at reference 2, and the element list holds the element nodes as its own references. Append and
 * Remove on the list record undo steps around the reference change, then announce a structure
 * change. The object turns that announcement into a structure message plus a
 * PART_TEXTPLUS_ELEMENTS change for its dependents. Both classes register once, either at load or
 * by an explicit call, and a new object's block is built from the descriptor set during
 * registration.
 */
#include "TextPlusObject.h"

#include "ChunkIO.h"
#include "FunctionRestore.h"
#include "INode.h"
#include "ParamBlock2.h"
#include "PluginLoader.h"
#include "RemapDir.h"
#include "StdClassDesc.h"

namespace {

// The element list's only chunk, which holds its entry count.
constexpr USHORT kCountChunk = 0x0100;
constexpr int kMaxElements = 100000;
constexpr int kParamsRef = 0;

host::StdClassDesc* g_textPlusDesc = nullptr;

class TextPlusObject : public GeomObject {
 public:
  // A loading object gets neither a block nor a list here, because the file's references fill
  // both. A new object gets its block from the descriptor (only once registration has set it) and
  // a fresh, empty element list.
  explicit TextPlusObject(BOOL loading) {
    if (loading) return;
    if (g_textPlusDesc) g_textPlusDesc->MakeAutoParamBlocks(this);
    ReplaceReference(TEXTPLUS_ELEMENTS_REF, new TextPlusElements());
  }
  Class_ID ClassID() override { return TEXTPLUS_CLASS_ID; }
  void GetClassName(WStr& s, bool /*localized*/) const override { s = L"TextPlus"; }
  void InitNodeName(WStr& s) override { s = L"Text"; }
  ObjectState Eval(TimeValue /*t*/) override { return ObjectState(this); }

  // Reference 1 is never filled: GetReference answers null for it and SetReference ignores it.
  int NumRefs() override { return 3; }
  RefTargetHandle GetReference(int i) override {
    if (i == kParamsRef) return pblock_;
    if (i == TEXTPLUS_ELEMENTS_REF) return elements_;
    return nullptr;
  }
  void SetReference(int i, RefTargetHandle rtarg) override {
    if (i == kParamsRef) pblock_ = dynamic_cast<IParamBlock2*>(rtarg);
    if (i == TEXTPLUS_ELEMENTS_REF) elements_ = dynamic_cast<TextPlusElements*>(rtarg);
  }
  // The element list's change is the object's: its structure, then its
  // geometry.
  RefResult NotifyRefChanged(const Interval&, RefTargetHandle hTarget, PartID&, RefMessage message, BOOL) override {
    // Messages from the parameter block or any other target pass through. Every message from the
    // element list stops here, and only its structure change is forwarded.
    if (!hTarget || hTarget != elements_) return REF_SUCCEED;
    if (message == REFMSG_SUBANIM_STRUCTURE_CHANGED) {
      NotifyDependents(FOREVER, PART_ALL, REFMSG_SUBANIM_STRUCTURE_CHANGED);
      NotifyDependents(FOREVER, PART_TEXTPLUS_ELEMENTS, REFMSG_CHANGE);
    }
    return REF_STOP;
  }
  int NumSubs() override { return 1; }
  Animatable* SubAnim(int i) override { return i == 0 ? pblock_ : nullptr; }
  WStr SubAnimName(int i, bool /*localized*/) override { return i == 0 ? WStr(L"Parameters") : WStr(); }
  int SubNumToRefNum(int subNum) override { return subNum == 0 ? kParamsRef : -1; }
  int NumParamBlocks() override { return 1; }
  IParamBlock2* GetParamBlock(int i) override { return i == 0 ? pblock_ : nullptr; }
  IParamBlock2* GetParamBlockByID(BlockID id) override { return pblock_ && pblock_->ID() == id ? pblock_ : nullptr; }

  // The copy drives the same element nodes.
  RefTargetHandle Clone(RemapDir& remap) override {
    // TRUE keeps the constructor from building a block and a list that the cloned references would
    // replace. The remap entry goes in first so that references back to this object map to the
    // copy.
    auto* t = new TextPlusObject(TRUE);
    remap.AddEntry(this, t);
    t->ReplaceReference(kParamsRef, remap.CloneRef(pblock_));
    t->ReplaceReference(TEXTPLUS_ELEMENTS_REF, remap.CloneRef(elements_));
    BaseClone(this, t, remap);
    return t;
  }

 private:
  IParamBlock2* pblock_ = nullptr;
  TextPlusElements* elements_ = nullptr;
};

}  // namespace

INode* TextPlusElements::Entry(int i) const {
  if (i < 0 || i >= Count()) return nullptr;
  return dynamic_cast<INode*>(nodes_[static_cast<size_t>(i)]);
}

RefTargetHandle TextPlusElements::GetReference(int i) {
  return i >= 0 && i < Count() ? nodes_[static_cast<size_t>(i)] : nullptr;
}

void TextPlusElements::SetReference(int i, RefTargetHandle rtarg) {
  // A non-node target is dropped, and an index beyond the current entries is ignored, so Load must
  // size the table before references arrive.
  if (rtarg && !dynamic_cast<INode*>(rtarg)) return;  // a file may name anything
  if (i >= 0 && i < Count()) nodes_[static_cast<size_t>(i)] = rtarg;
}

void TextPlusElements::Announce() { NotifyDependents(FOREVER, PART_ALL, REFMSG_SUBANIM_STRUCTURE_CHANGED); }

// The entry table changes with an undo record put so that the reference
// record of the same edit finds its slot: on undo the reference goes first
// (reverse order), then the table.
void TextPlusElements::Append(INode* node) {
  const size_t at = nodes_.size();
  auto announce = [this] { Announce(); };
  auto none = [] {};
  // Undo runs these records backwards: the closing record does nothing, the reference record
  // clears slot at, the table record shrinks the list to at entries, and this record announces.
  // Redo runs forwards: the list grows to at+1, the reference is set, then the closing record
  // announces. With 3 entries, at is 3; undo leaves 3 entries and redo makes 4.
  host::PutRestore(this, announce, none);
  host::PutRestore(
      this,
      [this, at] {
        // Guarded because the list may already hold no more than at entries when this runs.
        if (nodes_.size() > at) nodes_.resize(at);
      },
      [this, at] { nodes_.resize(at + 1, nullptr); });
  nodes_.push_back(nullptr);
  if (node) ReplaceReference(static_cast<int>(at), node, FALSE);
  host::PutRestore(this, none, announce);
  Announce();
}

void TextPlusElements::Remove(int i) {
  if (i < 0 || i >= Count()) return;
  auto announce = [this] { Announce(); };
  auto none = [] {};
  host::PutRestore(this, announce, none);
  // The reference is cleared while its slot still exists. On undo, the table record below first
  // reinserts an empty slot at i, and then this reference's record puts the node back into it.
  if (nodes_[static_cast<size_t>(i)]) ReplaceReference(i, nullptr, FALSE);
  const auto at = static_cast<size_t>(i);
  host::PutRestore(
      this, [this, at] { nodes_.insert(nodes_.begin() + static_cast<std::ptrdiff_t>(at), nullptr); },
      [this, at] {
        if (at < nodes_.size()) nodes_.erase(nodes_.begin() + static_cast<std::ptrdiff_t>(at));
      });
  nodes_.erase(nodes_.begin() + i);
  host::PutRestore(this, none, announce);
  Announce();
}

RefTargetHandle TextPlusElements::Clone(RemapDir& remap) {
  auto* copy = new TextPlusElements();
  remap.AddEntry(this, copy);
  // Sizing the table first lets SetReference accept each index. The copy then references the very
  // same nodes.
  copy->nodes_.assign(nodes_.size(), nullptr);
  for (size_t i = 0; i < nodes_.size(); ++i)
    if (nodes_[i]) copy->ReplaceReference(static_cast<int>(i), nodes_[i], FALSE);
  BaseClone(this, copy, remap);
  return copy;
}

// Only the count is written, and empty entries are counted too, so a reload yields the same number
// of slots.
IOResult TextPlusElements::Save(ISave* isave) { return host::WriteValueChunk(isave, kCountChunk, Count()); }

IOResult TextPlusElements::Load(ILoad* iload) {
  IOResult res;
  while ((res = iload->OpenChunk()) == IO_OK) {
    IOResult r = IO_OK;
    if (iload->CurChunkID() == kCountChunk) {
      int n = 0;
      // kMaxElements is the bound passed to ReadCount. Only a successful read resizes the table,
      // to that many empty entries for the references to fill.
      r = host::ReadCount(iload, kMaxElements, n);
      if (r == IO_OK) nodes_.assign(static_cast<size_t>(n), nullptr);
    }
    iload->CloseChunk();
    // A failed chunk ends the load with its result. Other chunk ids are skipped, and running out
    // of chunks (IO_END) counts as success.
    if (r != IO_OK) return r;
  }
  return res == IO_END ? IO_OK : res;
}

namespace host {

void RegisterTextPlusClasses() {
  // The static flag turns repeat calls into no-ops. The descriptors are function statics, so they
  // outlive every instance they create.
  static bool done = false;
  if (done) return;
  done = true;
  static StdClassDesc textPlus(GEOMOBJECT_CLASS_ID, TEXTPLUS_CLASS_ID, L"TextPlus", L"Splines",
                               [](BOOL loading) -> void* { return new TextPlusObject(loading); });
  static StdClassDesc elements(
      REF_TARGET_CLASS_ID, TEXTPLUS_ELEMENTS_CLASS_ID, L"TextPlus Elements", L"",
      [](BOOL) -> void* { return new TextPlusElements(); }, false);
  // This is set before the class is registered, so any constructor the host calls through the
  // descriptor can build its block.
  g_textPlusDesc = &textPlus;
  // clang-format off
  static ParamBlockDesc2 params(0, L"TextPlusParameters", 0, &textPlus, P_AUTO_CONSTRUCT, kParamsRef,
      textplus_text, L"text", TYPE_STRING, 0, 0, p_default, L"Text", p_end,
      textplus_element_mode, L"elementMode", TYPE_INT, 0, 0, p_default, 0, p_end,
      p_end);
  // clang-format on
  RegisterHostClass(&textPlus);
  RegisterHostClass(&elements);
}

TextPlusElements* GetTextPlusElements(Animatable* obj) {
  // The class id check comes first, so null or any other class gives null. Otherwise the answer is
  // reference 2, or null when that is not an element list.
  if (!obj || obj->ClassID() != TEXTPLUS_CLASS_ID) return nullptr;
  auto* maker = dynamic_cast<ReferenceMaker*>(obj);
  return maker ? dynamic_cast<TextPlusElements*>(maker->GetReference(TEXTPLUS_ELEMENTS_REF)) : nullptr;
}

}  // namespace host

namespace {
// This runs registration during the library's static initialization; the done flag makes later
// explicit calls do nothing.
const bool g_registered = (host::RegisterTextPlusClasses(), true);
}  // namespace
