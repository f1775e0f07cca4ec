// The record of a text shape: its text, font name, italic and underline
// styles, alignment and real-world map size switch. The user's changes are
// marked as they happen; after a reload the changed values are written
// into the reloaded shape and the others are taken from it.
#pragma once

#include <cstdint>

#include "refanim/RefAnim.h"

constexpr Class_ID REFANIM_TEXT_CLASS_ID(0x3001C, 0);

// Override bits.
constexpr std::uint8_t TEXT_OVR_TEXT = 1;
constexpr std::uint8_t TEXT_OVR_FONT = 2;
constexpr std::uint8_t TEXT_OVR_ITALIC = 4;
constexpr std::uint8_t TEXT_OVR_UNDERLINE = 8;
constexpr std::uint8_t TEXT_OVR_ALIGNMENT = 16;
constexpr std::uint8_t TEXT_OVR_RWMS = 32;

class RefAnimText : public RefAnim {
 public:
  Class_ID ClassID() override { return REFANIM_TEXT_CLASS_ID; }
  // Chunk 41 (the base chunks), 42 override bits, 43 text, 44 font name,
  // 45 italic, underline and alignment, 46 real-world map size.
  IOResult Save(ISave* isave) override;
  IOResult Load(ILoad* iload) override;
  RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID, RefMessage message,
                             BOOL propagate) override;
  RefTargetHandle Clone(RemapDir& remap) override;
  // The base, then every value of the shape (a shape without the text
  // interface is not read).
  void SetAnim(ReferenceTarget* anim) override;
  void Override(Animatable* root) override;
  BOOL KeepsModifiedAnim() override { return FALSE; }
  WStr GetDataString() override;
  WStr GetTypeName() override;

  std::uint8_t GetOverrideBits() const { return overrideBits_; }
  const WStr& GetText() const { return text_; }
  const WStr& GetFontName() const { return fontName_; }
  int GetItalic() const { return italic_; }
  int GetUnderline() const { return underline_; }
  std::uint8_t GetAlignment() const { return alignment_; }
  int GetRWMS() const { return rwms_; }

 private:
  void Capture();
  void Mark(std::uint8_t bit, BOOL undoable);

  std::uint8_t overrideBits_ = 0;
  WStr text_;
  WStr fontName_;
  int italic_ = 0;
  int underline_ = 0;
  std::uint8_t alignment_ = 0;
  int rwms_ = 0;
};

void* CreateRefAnimTextObject(BOOL loading);
