/*
 * Records a text shape's string, font, italic, underline, alignment and physical-scale UV switch,
 * and keeps a bit in overrideBits_ for each one the user changed. SetAnim, and any undo or redo,
 * capture every setting without marking it. NotifyRefChanged compares the settings of the part
 * that changed against the record, updates each one that differs and marks it through Mark.
 * Override finds the reloaded text shape by path. It writes the marked settings into that shape,
 * takes the unmarked ones from it, and leaves a replaced record to the base. Save and Load keep
 * the bits, both strings, a nine-byte style block and the UV switch.
 */
#include "refanim_kinds/RefAnimText.h"

#include <cstring>

#include "Object.h"
#include "RefMessages.h"
#include "RemapDir.h"
#include "TextShape.h"
#include "core/FlagRestore.h"
#include "core/OperationState.h"
#include "core/StringLoader.h"
#include "refanim_kinds/KindChunks.h"

namespace {

constexpr int kTypeNameString = 59;
constexpr USHORT kOverrideChunk = 42;
constexpr USHORT kTextChunk = 43;
constexpr USHORT kFontChunk = 44;
constexpr USHORT kStyleChunk = 45;
constexpr USHORT kRWMSChunk = 46;
// Part ids of REFMSG_CHANGE: part 3 carries the text settings, part 2 the map size switch.
constexpr PartID kTextPart = 3;
constexpr PartID kMapSizePart = 2;
// Chunk 45: italic (4 bytes), underline (4 bytes), alignment (1 byte).
constexpr size_t kStyleBytes = 9;
// The font applied when the text cannot be set in the user's font.
const wchar_t* const kFallbackFont = L"Arial";

// Null in gives null out. The text settings are reached through the I_TEXTOBJECT interface.
ITextObject* TextOf(Animatable* anim) {
  return anim ? static_cast<ITextObject*>(anim->GetInterface(I_TEXTOBJECT)) : nullptr;
}

// The superclass is checked before the cast, so only shape objects have their UV switch read or
// written.
ShapeObject* ShapeOf(Animatable* anim) {
  return anim && anim->SuperClassID() == SHAPE_CLASS_ID ? dynamic_cast<ShapeObject*>(anim) : nullptr;
}

bool AsBool(int v) { return v != 0; }

}  // namespace

void RefAnimText::Capture() {
  ReferenceTarget* anim = GetAnim();
  ITextObject* t = TextOf(anim);
  if (!t) return;
  text_ = t->GetString();
  fontName_ = t->GetFont();
  italic_ = t->GetItalic();
  underline_ = t->GetUnderline();
  alignment_ = static_cast<std::uint8_t>(t->GetAlignment());
  // The UV switch is read only from shape objects. Otherwise rwms_ keeps its earlier value.
  if (ShapeObject* shape = ShapeOf(anim)) rwms_ = shape->GetUsePhysicalScaleUVs();
}

void RefAnimText::SetAnim(ReferenceTarget* anim) {
  RefAnim::SetAnim(anim);
  if (GetAnim()) Capture();
}

// Every mark goes with undo: an undone edit neither stays the user's nor is
// written into the reloaded shape.
void RefAnimText::Mark(std::uint8_t bit, BOOL undoable) {
  if (!TestFlag(REFANIM_MODIFIED)) SetFlag(REFANIM_MODIFIED, TRUE, TRUE);
  // A bit that is already set is left alone. The Modified flag is raised on every first change.
  if (!(overrideBits_ & bit)) SetCharFlag(this, &overrideBits_, bit, TRUE, undoable);
}

RefResult RefAnimText::NotifyRefChanged(const Interval&, RefTargetHandle hTarget, PartID& partID, RefMessage message,
                                        BOOL) {
  ReferenceTarget* anim = GetAnim();
  // A replaced record stops tracking. A modified one keeps marking further settings.
  if (GetOperationPhase() != VT_PHASE_NONE || TestFlag(REFANIM_REPLACED)) return REF_STOP;
  if (!hTarget || hTarget != anim || message != REFMSG_CHANGE) return REF_STOP;
  // Undo and redo recapture every setting, so the record follows the shape without marking
  // anything.
  if (IsUndoOrRedoing()) {
    Capture();
    return REF_STOP;
  }
  // Each differing setting is marked on its own. Changing only the font marks TEXT_OVR_FONT alone.
  if (partID == kTextPart) {
    ITextObject* t = TextOf(anim);
    if (!t) return REF_STOP;
    WStr text = t->GetString();
    if (text != text_) {
      text_ = text;
      Mark(TEXT_OVR_TEXT, TRUE);
    }
    WStr font = t->GetFont();
    if (font != fontName_) {
      fontName_ = font;
      Mark(TEXT_OVR_FONT, TRUE);
    }
    // Compared as truth values: stored 1 and new 2 count as equal. A real change stores the raw
    // value.
    if (AsBool(t->GetItalic()) != AsBool(italic_)) {
      italic_ = t->GetItalic();
      Mark(TEXT_OVR_ITALIC, TRUE);
    }
    if (AsBool(t->GetUnderline()) != AsBool(underline_)) {
      underline_ = t->GetUnderline();
      Mark(TEXT_OVR_UNDERLINE, TRUE);
    }
    if (t->GetAlignment() != alignment_) {
      alignment_ = static_cast<std::uint8_t>(t->GetAlignment());
      Mark(TEXT_OVR_ALIGNMENT, TRUE);
    }
  } else if (partID == kMapSizePart) {
    ShapeObject* shape = ShapeOf(anim);
    if (shape && AsBool(shape->GetUsePhysicalScaleUVs()) != AsBool(rwms_)) {
      rwms_ = shape->GetUsePhysicalScaleUVs();
      Mark(TEXT_OVR_RWMS, TRUE);
    }
  }
  return REF_STOP;
}

void RefAnimText::Override(Animatable* root) {
  if (TestFlag(REFANIM_REPLACED)) {
    RefAnim::Override(root);
    return;
  }
  Animatable* found = nullptr;
  Animatable* owner = nullptr;
  Tab<int> numbers;
  if (!GetAnimByPath(root, &found, &owner, nullptr, nullptr, &numbers) || !found) return;
  if (found->ClassID() != TEXT_SHAPE_CLASS_ID) return;
  auto* target = dynamic_cast<ReferenceTarget*>(found);
  ITextObject* t = TextOf(found);
  if (!target) return;
  // Without Modified or any bit, SetAnim below recaptures every setting from the reloaded shape.
  if (t && TestFlag(REFANIM_MODIFIED) && overrideBits_) {
    // The style comes from the reloaded shape before the italic and underline overrides below are
    // applied.
    DWORD style = (t->GetItalic() ? TEXTOBJ_ITALIC : 0) | (t->GetUnderline() ? TEXTOBJ_UNDERLINE : 0);
    // The font is set before the text, so the text change below is made in the chosen font.
    if (overrideBits_ & TEXT_OVR_FONT) {
      t->ChangeFont(fontName_, style);
    } else {
      fontName_ = t->GetFont();
      t->ChangeFont(fontName_, style);
    }
    if (overrideBits_ & TEXT_OVR_TEXT) {
      // If the text cannot be set in the chosen font, the fallback font is applied and the text is
      // set again. fontName_ keeps the user's font name.
      if (!t->ChangeText(text_)) {
        t->ChangeFont(kFallbackFont, style);
        t->ChangeText(text_);
      }
    } else {
      text_ = t->GetString();
    }
    if (overrideBits_ & TEXT_OVR_ITALIC)
      t->SetItalic(italic_);
    else
      italic_ = t->GetItalic();
    if (overrideBits_ & TEXT_OVR_UNDERLINE)
      t->SetUnderline(underline_);
    else
      underline_ = t->GetUnderline();
    if (overrideBits_ & TEXT_OVR_ALIGNMENT)
      t->SetAlignment(alignment_);
    else
      alignment_ = static_cast<std::uint8_t>(t->GetAlignment());
    if (ShapeObject* shape = ShapeOf(found)) {
      if (overrideBits_ & TEXT_OVR_RWMS)
        shape->SetUsePhysicalScaleUVs(rwms_);
      else
        rwms_ = shape->GetUsePhysicalScaleUVs();
    }
    // The base SetAnim skips Capture, so the record keeps its values, including the user's font
    // name after a fallback.
    RefAnim::SetAnim(target);
  } else {
    SetAnim(target);
  }
  FinishOverride(numbers);
}

// With TEXT_OVR_FONT and TEXT_OVR_RWMS set, this appends "fontName, RWMS, " after the label. With
// no bits it appends "none, ". The order follows the table.
WStr RefAnimText::GetDataString() {
  // Labels are appended as data: nothing from a file is used as a format.
  static const struct {
    std::uint8_t bit;
    const wchar_t* label;
  } kLabels[] = {{TEXT_OVR_TEXT, L"text, "},           {TEXT_OVR_FONT, L"fontName, "},
                 {TEXT_OVR_ITALIC, L"italic, "},       {TEXT_OVR_UNDERLINE, L"underline, "},
                 {TEXT_OVR_ALIGNMENT, L"alignment, "}, {TEXT_OVR_RWMS, L"RWMS, "}};
  WStr text = RefAnim::GetDataString();
  text += L"\nOverridden Params: ";
  if (!overrideBits_) text += L"none, ";
  for (const auto& entry : kLabels)
    if (overrideBits_ & entry.bit) text += entry.label;
  return text;
}

IOResult RefAnimText::Save(ISave* isave) {
  KindChunkWriter out(isave);
  out.Base([this](ISave* s) { return RefAnim::Save(s); });
  out.Value(kOverrideChunk, overrideBits_);
  out.String(kTextChunk, text_);
  out.String(kFontChunk, fontName_);
  // Bytes 0–3 hold italic_, bytes 4–7 underline_ and byte 8 the alignment. The block starts
  // zeroed.
  unsigned char style[kStyleBytes] = {};
  std::memcpy(style, &italic_, 4);
  std::memcpy(style + 4, &underline_, 4);
  style[8] = alignment_;
  out.Value(kStyleChunk, style);
  out.Value(kRWMSChunk, rwms_);
  return out.Result();
}

IOResult RefAnimText::Load(ILoad* iload) {
  return ReadKindChunks(iload, [this](ILoad* in, USHORT id) -> IOResult {
    switch (id) {
      case REFANIM_CHUNK_BASE:
        return RefAnim::Load(in);
      case kOverrideChunk:
        return ReadChunkValue(in, overrideBits_);
      case kTextChunk:
        return in->ReadWStringChunk(text_);
      case kFontChunk:
        return in->ReadWStringChunk(fontName_);
      case kStyleChunk: {
        unsigned char style[kStyleBytes] = {};
        // If the style read fails, italic, underline and alignment all keep their earlier values.
        IOResult res = ReadChunkValue(in, style);
        if (res == IO_OK) {
          std::memcpy(&italic_, style, 4);
          std::memcpy(&underline_, style + 4, 4);
          alignment_ = style[8];
        }
        return res;
      }
      case kRWMSChunk:
        return ReadChunkValue(in, rwms_);
      default:
        // Unknown chunks are skipped rather than failing the load.
        return IO_OK;
    }
  });
}

RefTargetHandle RefAnimText::Clone(RemapDir& remap) {
  auto* copy = new RefAnimText;
  BaseClone(this, copy, remap);
  // Every recorded setting and bit is copied, so the copy writes the same overrides after a
  // reload.
  copy->overrideBits_ = overrideBits_;
  copy->text_ = text_;
  copy->fontName_ = fontName_;
  copy->italic_ = italic_;
  copy->underline_ = underline_;
  copy->alignment_ = alignment_;
  copy->rwms_ = rwms_;
  return copy;
}

WStr RefAnimText::GetTypeName() {
  // Falls back to the class name when the string table has no entry.
  const MCHAR* text = GetString(kTypeNameString);
  return text ? WStr(text) : WStr(L"RefAnimText");
}

// The loading flag is ignored. Loaded and new records start the same, and Load fills in the loaded
// ones.
void* CreateRefAnimTextObject(BOOL) { return static_cast<Animatable*>(new RefAnimText); }
