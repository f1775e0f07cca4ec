#include "model/RefNode.h"

#include "core/ErrorReport.h"
#include "core/FlagRestore.h"
#include "core/OperationState.h"
#include "core/StringLoader.h"
#include "engine/VantorelHelper.h"

namespace {

constexpr int kTypeNameString = 15;

// The node record's own chunks, between the stamp and the entry count.
constexpr USHORT kLoadedChunk = 0x0007;
constexpr USHORT kNameChunk = 0x0008;
constexpr USHORT kFlagsChunk = 0x000A;
constexpr USHORT kOverrideNameChunk = 0x000B;

}  // namespace

RefNode::RefNode(BOOL loading) : RefBase(loading) {}

RefNode::RefNode(INode* node, VantorelHelper* owner) : RefBase(FALSE) {
  Loaded = 1;
  Owner = owner;
  const MCHAR* failure = nullptr;
  WStr text;
  try {
    ReplaceReference(0, node);
    if (Target) {
      Name = WStr(node->GetName());
      CreateRefAnims();
    } else {
      Loaded = 0;
    }
  } catch (const MAXException& e) {
    failure = L"Error Creating RefNode";
    text = e.GetMessage();
  } catch (...) {
    failure = L"Unknown Error Creating RefNode";
  }
  if (failure) {
    WStr message = WStr(failure) + L"\n" + DescribeTarget(node);
    if (!text.isNull()) message += WStr(L"\n\n") + text;
    throw MAXException(message, 0);
  }
}

void RefNode::GetClassName(WStr& s, bool localized) const {
  const MCHAR* name = localized ? GetString(kTypeNameString) : nullptr;
  s = name ? WStr(name) : WStr(L"RefNode");
}

WStr RefNode::GetTypeName() {
  const MCHAR* name = GetString(kTypeNameString);
  return name ? WStr(name) : WStr(L"RefNode");
}

WStr RefNode::GetDescription() {
  WStr text = WStr(L"Node Name: ") + Name;
  WStr flags;
  flags.printf(L"\nOverriddenFlags: 0x%x\n", OverriddenFlags);
  return text + flags + RefBase::GetDescription();
}

BOOL RefNode::HasOverrides() { return RefBase::HasOverrides() || OverriddenFlags != 0 ? TRUE : FALSE; }

void RefNode::SetOverridden(std::uint32_t mask, BOOL on, BOOL undoable) {
  SetLongFlag(&OverriddenFlags, mask, on, undoable);
}

void RefNode::SetName(const WStr& name) {
  Name = name;
  INode* node = GetNode();
  if (!node || IsOverridden(REFNODE_OVR_NAME) || !Owner) return;
  WStr prefix = Owner->GetNamePrefix();
  WStr shown = prefix.isNull() ? name : prefix + L"_" + name;
  // The plug-in's own rename is not the user's.
  OperationPhaseScope phase(VT_PHASE_RENAME);
  node->SetName(shown);
}

RefResult RefNode::NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID,
                                    RefMessage message, BOOL propagate) {
  if (!Loaded) return REF_STOP;
  const int phase = GetOperationPhase();
  const bool fromNode = hTarget && hTarget == Target;
  if (phase != VT_PHASE_NONE) {
    if (message == REFMSG_SUBANIM_STRUCTURE_CHANGED && fromNode)
      RefBase::NotifyRefChanged(changeInt, hTarget, partID, message, propagate);
    return REF_STOP;
  }
  if (IsUndoOrRedoing()) {
    if (message == REFMSG_SUBANIM_STRUCTURE_CHANGED && fromNode) RebuildSubAnimTree();
    return REF_STOP;
  }
  if (message == REFMSG_NODE_PRE_DELETE && fromNode) {
    // The helper may drop its last reference to this record: nothing may
    // touch the record after this call.
    if (Owner) Owner->RememberDeletedNode(this);
    return REF_STOP;
  }
  return RefBase::NotifyRefChanged(changeInt, hTarget, partID, message, propagate);
}

RefTargetHandle RefNode::Clone(RemapDir& remap) {
  auto* clone = new RefNode(FALSE);
  BaseClone(this, clone, remap);
  clone->Loaded = Loaded;
  clone->Name = Name;
  clone->OverriddenFlags = OverriddenFlags;
  clone->OverrideNodeName = OverrideNodeName;
  if (IsOverridden(REFNODE_OBJ_SHARED) && Target) clone->ReplaceReference(0, Target);
  return clone;
}

IOResult RefNode::Save(ISave* isave) {
  FirstIOError err;
  SaveStampChunk(isave, err);
  WriteValueChunk(isave, kLoadedChunk, Loaded, err);
  WriteStringChunk(isave, kNameChunk, Name, err);
  WriteValueChunk(isave, kFlagsChunk, OverriddenFlags, err);
  if (IsOverridden(REFNODE_OVR_NAME)) WriteStringChunk(isave, kOverrideNameChunk, OverrideNodeName, err);
  SaveRefAnimCountChunk(isave, err);
  return err.Result();
}

IOResult RefNode::Load(ILoad* iload) {
  return LoadRecordChunks(iload, [&](USHORT id) -> IOResult {
    ULONG read = 0;
    switch (id) {
      case kLoadedChunk:
        return iload->Read(&Loaded, sizeof Loaded, &read);
      case kNameChunk:
        return iload->ReadWStringChunk(Name);
      case kFlagsChunk:
        return iload->Read(&OverriddenFlags, sizeof OverriddenFlags, &read);
      case kOverrideNameChunk:
        return iload->ReadWStringChunk(OverrideNodeName);
      default:
        return IO_OK;
    }
  });
}

RefNode* GetRefNodeFromAnim(Animatable* anim) {
  RefBase* record = GetRefBaseFromAnim(anim);
  if (!record || record->ClassID() != REFNODE_CLASS_ID) return nullptr;
  return static_cast<RefNode*>(record);
}

void* CreateRefNodeObject(BOOL loading) {
  return static_cast<Animatable*>(static_cast<ReferenceTarget*>(new RefNode(loading)));
}
