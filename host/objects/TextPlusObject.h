// The TextPlus object (geometry, Class_ID (0x6C3600A5, 0x11634EB8)): a
// text whose elements (characters, words or lines, by its element mode)
// each drive a scene node of their own. References: 0 its parameter block
// ("text", and the integer parameter 16, the element mode), 2 its element
// list (reference 1 is empty in this host).
//
// The element list holds the element nodes as its references. Appending
// or removing an element tells the object's dependents
// REFMSG_SUBANIM_STRUCTURE_CHANGED and then REFMSG_CHANGE with
// PART_TEXTPLUS_ELEMENTS (the object's geometry and topology); both edits
// are undoable while theHold is holding. A node deleted from the scene
// leaves an empty entry.
#pragma once

#include <vector>

#include "Object.h"
#include "ParamBlock2.h"

class INode;

constexpr Class_ID TEXTPLUS_CLASS_ID(0x6C3600A5, 0x11634EB8);
constexpr Class_ID TEXTPLUS_ELEMENTS_CLASS_ID(0x6C3600A6, 0x11634EB8);
constexpr int TEXTPLUS_ELEMENTS_REF = 2;
constexpr PartID PART_TEXTPLUS_ELEMENTS = 3;

// Parameters (block 0): the text and the element mode.
enum TextPlusParams : ParamID { textplus_text = 0, textplus_element_mode = 16 };

// The element list (reference 2 of a TextPlus object).
class HOST_API TextPlusElements : public ReferenceTarget {
 public:
  SClass_ID SuperClassID() override { return REF_TARGET_CLASS_ID; }
  Class_ID ClassID() override { return TEXTPLUS_ELEMENTS_CLASS_ID; }
  void GetClassName(WStr& s, bool localized = true) const override { s = L"TextPlus Elements"; }

  int Count() const { return static_cast<int>(nodes_.size()); }
  // Entry i (null for an empty one or outside the list).
  INode* Entry(int i) const;
  void Append(INode* node);
  // Removes entry i (nothing outside the list).
  void Remove(int i);

  int NumRefs() override { return Count(); }
  RefTargetHandle GetReference(int i) override;
  void SetReference(int i, RefTargetHandle rtarg) override;
  RefResult NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage, BOOL) override { return REF_STOP; }
  RefTargetHandle Clone(RemapDir& remap) override;
  // The entry count (bounded); the host restores the entries.
  IOResult Save(ISave* isave) override;
  IOResult Load(ILoad* iload) override;

 private:
  void Announce();
  std::vector<ReferenceTarget*> nodes_;
};

namespace host {
// Registers the two classes with the host (once; also done when libhost
// loads).
HOST_API void RegisterTextPlusClasses();
// The element list of a TextPlus object, or null.
HOST_API TextPlusElements* GetTextPlusElements(Animatable* obj);
}  // namespace host
