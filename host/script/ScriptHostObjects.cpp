/*
 * Connects script values to scene animatables: how one prints, how it casts to a reference target
 * or a node, and which published mixin interfaces it answers. Node support is compiled in only
 * when the INode header is present; without it, ToNode and FromNode give null.
 */
#include "ScriptHostObjects.h"

#include "Animatable.h"
#include "ClassDesc.h"
#include "FunctionPublishing.h"
#include "PluginLoader.h"
#include "ReferenceTarget.h"
#include "ScriptBuiltins.h"

// Nodes join once the scene's node class exists.
#if __has_include("INode.h")
#include "INode.h"
#define VT_HOST_HAS_INODE 1
#else
#define VT_HOST_HAS_INODE 0
#endif

namespace host::script {

WStr DescribeHostObject(Animatable* anim) {
  if (!anim) return L"undefined";
  WStr described;
  // A hook may supply the text first. Otherwise the object's class name is used, then the
  // registered class's name, then "Animatable", shown in angle brackets.
  if (DescribeHostObjectHook(anim, described)) return described;
  WStr name;
  anim->GetClassName(name, false);
  if (name.isNull()) {
    if (const ClassEntry* e = FindClass(anim->SuperClassID(), anim->ClassID())) name = e->className;
  }
  if (name.isNull()) name = L"Animatable";
  return WStr(L"<") + name + L">";
}

ReferenceTarget* ToReferenceTarget(Animatable* anim) { return dynamic_cast<ReferenceTarget*>(anim); }

INode* ToNode(Animatable* anim) {
#if VT_HOST_HAS_INODE
  return dynamic_cast<INode*>(anim);
#else
  (void)anim;
  return nullptr;
#endif
}

Animatable* FromReferenceTarget(ReferenceTarget* target) { return target; }

Animatable* FromNode(INode* node) {
#if VT_HOST_HAS_INODE
  return node;
#else
  // Without a node class no INode pointer can exist.
  (void)node;
  return nullptr;
#endif
}

void ThrowDeletedObject() { throw ScriptError(L"Runtime error", L"Attempt to access deleted scene object"); }

void ForEachObjectInterface(Animatable* anim, const std::function<bool(FPInterface*)>& visit) {
  if (!anim) return;
  // An unregistered class, or one without a description, yields no interfaces. The description
  // supplies only the IDs; the object is asked for each one, and the walk stops at the first visit
  // that answers true.
  const ClassEntry* e = FindClass(anim->SuperClassID(), anim->ClassID());
  if (!e || !e->desc) return;
  ClassDesc* cd = e->desc;
  for (int i = 0; i < cd->NumInterfaces(); ++i) {
    FPInterface* descIface = cd->GetInterfaceAt(i);
    if (!descIface) continue;
    FPInterface* mixin = anim->GetInterface(descIface->GetID());
    if (mixin && visit(mixin)) return;
  }
}

}  // namespace host::script
