// The text shape (superclass 0x40, Class_ID (0x1993, 0)): a line of text in
// a font, with italic and underline styles and an alignment. Its text
// interface (GetInterface(I_TEXTOBJECT)) reads and writes them.
//
// A font draws only the characters it has. This host's fonts have the
// Latin-1 characters (up to U+00FF); "Arial" has every character. A text
// with a character the current font lacks is refused (ChangeText answers
// FALSE and keeps the old text).
//
// Each change tells the dependents REFMSG_CHANGE with part id
// PART_TEXT_SETTINGS (3) and is undoable while theHold is holding; the
// real-world map size switch is the shape's (part id 2).
#pragma once

#include "Object.h"

constexpr Class_ID TEXT_SHAPE_CLASS_ID(0x1993, 0);
constexpr ULONG I_TEXTOBJECT = 0x1140;
constexpr PartID PART_TEXT_SETTINGS = 3;

// Style flags of ChangeFont.
constexpr DWORD TEXTOBJ_ITALIC = 2;
constexpr DWORD TEXTOBJ_UNDERLINE = 4;

// Alignments.
constexpr int TEXTOBJ_ALIGN_LEFT = 0;
constexpr int TEXTOBJ_ALIGN_CENTER = 1;
constexpr int TEXTOBJ_ALIGN_RIGHT = 2;
constexpr int TEXTOBJ_ALIGN_JUSTIFIED = 3;

// The text interface, in the host's order.
class HOST_API ITextObject {
 public:
  virtual ~ITextObject() = default;
  // FALSE when the current font lacks a character of string.
  virtual BOOL ChangeText(MSTR string) = 0;
  virtual BOOL ChangeFont(MSTR name, DWORD flags) = 0;
  virtual MSTR GetFont() = 0;
  virtual MSTR GetString() = 0;
  virtual BOOL GetItalic() = 0;
  virtual BOOL GetUnderline() = 0;
  virtual void SetItalic(BOOL sw) = 0;
  virtual void SetUnderline(BOOL sw) = 0;
  virtual BOOL SetAlignment(int type) = 0;
  virtual int GetAlignment() = 0;
};

namespace host {
// Registers the class with the host (once; also done when libhost loads).
HOST_API void RegisterTextShapeClass();
}  // namespace host
