/*
 * A text shape keeps a string, a font name, italic and underline bits, and an alignment, and
 * exposes them through ITextObject. Each setter that alters a value builds a whole new State and
 * hands it to Change. Change records an undo step holding the old and new states, then applies the
 * new one. Apply writes all four fields and notifies dependents with PART_TEXT_SETTINGS. Save
 * writes the shape's base data and then three chunks; Load accepts them in any order, masking the
 * style bits and clamping the alignment.
 */
#include "TextShape.h"

#include <algorithm>

#include "ChunkIO.h"
#include "FunctionRestore.h"
#include "PluginLoader.h"
#include "StdClassDesc.h"

namespace {

constexpr USHORT kTextChunk = 0x0100;
constexpr USHORT kFontChunk = 0x0110;
constexpr USHORT kStyleChunk = 0x0120;
constexpr wchar_t kLastLatin1 = 0xFF;
const wchar_t* const kFullFont = L"Arial";

class TextShape : public ShapeObject, public ITextObject {
 public:
  Class_ID ClassID() override { return TEXT_SHAPE_CLASS_ID; }
  void GetClassName(WStr& s, bool /*localized*/) const override { s = L"Text"; }
  void InitNodeName(WStr& s) override { s = L"Text"; }
  ObjectState Eval(TimeValue /*t*/) override { return ObjectState(this); }
  void* GetInterface(ULONG id) override {
    if (id == I_TEXTOBJECT) return static_cast<ITextObject*>(this);
    return ShapeObject::GetInterface(id);
  }

  BOOL ChangeText(MSTR string) override {
    // The string is checked against the current font: with any font other than kFullFont, a string
    // holding U+0100 is refused. An unchanged string answers TRUE without adding an undo record.
    if (!FontHas(font_, string)) return FALSE;
    if (string != text_) Change(State{string, font_, style_, align_});
    return TRUE;
  }
  BOOL ChangeFont(MSTR name, DWORD flags) override {
    // Bits other than italic and underline are dropped, so flags 7 keep only 6. This always
    // answers TRUE.
    State next{text_, name, flags & (TEXTOBJ_ITALIC | TEXTOBJ_UNDERLINE), align_};
    if (next.font != font_ || next.style != style_) Change(next);
    return TRUE;
  }
  MSTR GetFont() override { return font_; }
  MSTR GetString() override { return text_; }
  BOOL GetItalic() override { return (style_ & TEXTOBJ_ITALIC) ? TRUE : FALSE; }
  BOOL GetUnderline() override { return (style_ & TEXTOBJ_UNDERLINE) ? TRUE : FALSE; }
  void SetItalic(BOOL sw) override { SetStyle(TEXTOBJ_ITALIC, sw); }
  void SetUnderline(BOOL sw) override { SetStyle(TEXTOBJ_UNDERLINE, sw); }
  BOOL SetAlignment(int type) override {
    // For example, 4 or -1 answer FALSE and leave the alignment unchanged.
    if (type < TEXTOBJ_ALIGN_LEFT || type > TEXTOBJ_ALIGN_JUSTIFIED) return FALSE;
    if (type != align_) Change(State{text_, font_, style_, type});
    return TRUE;
  }
  int GetAlignment() override { return align_; }

  RefTargetHandle Clone(RemapDir& remap) override {
    auto* t = new TextShape();
    t->text_ = text_;
    t->font_ = font_;
    t->style_ = style_;
    t->align_ = align_;
    CopyShapeSwitches(t);
    BaseClone(this, t, remap);
    return t;
  }
  IOResult Save(ISave* isave) override {
    IOResult res = ShapeObject::Save(isave);
    if (res == IO_OK) res = host::WriteStringChunk(isave, kTextChunk, text_);
    if (res == IO_OK) res = host::WriteStringChunk(isave, kFontChunk, font_);
    Style s{style_, align_};
    // The style chunk stores the style bits and the alignment as one Style value, and writing
    // stops at the first failure.
    if (res == IO_OK) res = host::WriteValueChunk(isave, kStyleChunk, s);
    return res;
  }
  IOResult Load(ILoad* iload) override {
    IOResult res;
    while ((res = iload->OpenChunk()) == IO_OK) {
      IOResult r = IO_OK;
      // The shape base class handles its own chunks there. Only the other chunks reach the ids
      // below, and unknown ids are skipped.
      if (!LoadShapeChunk(iload, r)) {
        USHORT id = iload->CurChunkID();
        if (id == kTextChunk) {
          r = iload->ReadWStringChunk(text_);
        } else if (id == kFontChunk) {
          r = iload->ReadWStringChunk(font_);
        } else if (id == kStyleChunk) {
          Style s{};
          r = host::ReadValue(iload, s);
          if (r == IO_OK) {
            // Values from a file are forced into range: style 0xFF keeps 6, alignment 9 becomes 3,
            // and -2 becomes 0.
            style_ = s.style & (TEXTOBJ_ITALIC | TEXTOBJ_UNDERLINE);
            align_ = std::clamp(s.align, TEXTOBJ_ALIGN_LEFT, TEXTOBJ_ALIGN_JUSTIFIED);
          }
        }
      }
      iload->CloseChunk();
      if (r != IO_OK) return r;
    }
    return res == IO_END ? IO_OK : res;
  }

 private:
  struct State {
    MSTR text;
    MSTR font;
    DWORD style;
    int align;
  };
  struct Style {
    DWORD style;
    int align;
  };
  static bool FontHas(const MSTR& font, const MSTR& text) {
    // An empty string passes for every font.
    if (font == MSTR(kFullFont)) return true;
    for (wchar_t c : text.str())
      if (c > kLastLatin1) return false;
    return true;
  }
  void SetStyle(DWORD bit, BOOL on) {
    DWORD next = on ? (style_ | bit) : (style_ & ~bit);
    if (next != style_) Change(State{text_, font_, next, align_});
  }
  void Apply(const State& s) {
    text_ = s.text;
    font_ = s.font;
    style_ = s.style;
    align_ = s.align;
    NotifyDependents(FOREVER, PART_TEXT_SETTINGS, REFMSG_CHANGE);
  }
  void Change(const State& next) {
    // The old state is captured by value before Apply overwrites the fields. Undo applies it and
    // redo reapplies next, and both notify dependents.
    State old{text_, font_, style_, align_};
    host::PutRestore(
        this, [this, old] { Apply(old); }, [this, next] { Apply(next); });
    Apply(next);
  }

  MSTR text_ = L"MAX Text";
  MSTR font_ = L"Arial";
  DWORD style_ = 0;
  int align_ = TEXTOBJ_ALIGN_LEFT;
};

}  // namespace

namespace host {

void RegisterTextShapeClass() {
  static StdClassDesc desc(SHAPE_CLASS_ID, TEXT_SHAPE_CLASS_ID, L"Text", L"Splines",
                           [](BOOL) -> void* { return new TextShape(); });
  // The descriptor is built on the first call, before the flag check, and the flag keeps it from
  // being registered twice.
  static bool done = false;
  if (done) return;
  done = true;
  RegisterHostClass(&desc);
}

}  // namespace host

namespace {
// This registers the class during the library's static initialization.
const bool g_registered = (host::RegisterTextShapeClass(), true);
}  // namespace
