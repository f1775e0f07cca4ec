// Which host classes and interfaces get special treatment from the records,
// each decided in one place, and a few one-line name and owner queries.
// All are pure functions of the object they are given.
#pragma once

#include "Animatable.h"
#include "CustAttrib.h"
#include "Modifier.h"
#include "ParamBlock2.h"

// The function-published interface of the host's list controllers.
constexpr Interface_ID LIST_CONTROLLER_INTERFACE_ID(0x444e7687, 0x722e6e36);

// A custom attribute that cannot be copied gets a record of its own, except
// the "DozedarMatData" attribute.
BOOL IsRecordableSubItem(CustAttrib* attribute);
// Parameter blocks and a few float and transform controllers whose
// sub-anims are walked item by item. The node is not used.
BOOL HasItemizedSubAnims(Animatable* anim, INode* node);
// The animatable answers interface 0x1010 (controllers) by number.
BOOL HasInterface1010(Animatable* anim);
// The animatable answers interface 0x1090 (derived objects) by number.
BOOL HasInterface1090(Animatable* anim);
BOOL IsListController(Animatable* anim);
// The host's custom-attribute container (its class, whatever its superclass).
BOOL IsCustAttribContainer(Animatable* anim);
// Float, int, BOOL, angle, percentage, world distance, colour channel,
// time, radio-button index and index parameters.
BOOL IsScalarParamType(int type);
BOOL IsStandardLight(Animatable* light);
// Modifiers that get a RefAnim record of their own.
BOOL IsRefAnimModifierClass(Animatable* modifier);
// No sub-anims and no parameter blocks.
BOOL HasNoSubAnims(Animatable* anim);
// At least one reference slot holds a target.
BOOL HasAnyReference(ReferenceMaker* maker);

// The attribute's localized name; the text belongs to the attribute.
const MCHAR* GetItemName(CustAttrib* attribute);
// The modifier's name as the user sees it.
WStr GetModifierName(Modifier* modifier);
ReferenceMaker* GetPBlockOwner(IParamBlock2* pblock);
// The internal name of a parameter definition, as its block answers it:
// "unnamed" when it has none.
const MCHAR* ParamNameOf(const ParamDef& def);
// The internal name of the parameter; "unnamed" when it has none.
WStr GetParamName(IParamBlock2* pblock, ParamID id);
