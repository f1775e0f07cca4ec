// Modifier names and enable states (with their undo records and chunks),
// and the ownership rules of ModContext.
#include "Modifier.h"

#include <utility>

#include "FunctionRestore.h"

namespace {

constexpr USHORT kNameChunk = 0x4100;
constexpr USHORT kEnableChunk = 0x4101;

}  // namespace

// Deep copy: the transform and box are duplicated and the local data cloned, so the two contexts
// share nothing that either destructor frees.
ModContext::ModContext(const ModContext& mc)
    : tm(mc.tm ? new Matrix3(*mc.tm) : nullptr),
      box(mc.box ? new Box3(*mc.box) : nullptr),
      localData(mc.localData ? mc.localData->Clone() : nullptr) {}

ModContext& ModContext::operator=(const ModContext& mc) {
  if (this == &mc) return *this;
  // The copy is made into a temporary first and then swapped in, so a throwing copy leaves this
  // context unchanged; the temporary's destructor then frees the old three.
  ModContext copy(mc);
  std::swap(tm, copy.tm);
  std::swap(box, copy.box);
  std::swap(localData, copy.localData);
  return *this;
}

ModContext::~ModContext() {
  delete tm;
  delete box;
  delete localData;
}

WStr Modifier::GetName(bool localized) {
  if (named_) return name_;
  WStr s;
  GetClassName(s, localized);
  return s;
}

void Modifier::SetName(const WStr& name) {
  // A repeat of the current name records no undo step and sends no notice; an unnamed modifier
  // given exactly its class name still becomes named.
  if (named_ && name == name_) return;
  WStr oldName = name_;
  bool oldNamed = named_;
  // The first application, the undo and the redo all go through apply, so each of them sets both
  // fields and notifies alike.
  auto apply = [this](const WStr& n, bool isNamed) {
    name_ = n;
    named_ = isNamed;
    NotifyDependents(FOREVER, PART_ALL, REFMSG_NODE_NAMECHANGE);
  };
  // The undo restores the earlier name together with whether there was one, so undoing a first
  // rename shows the class name again.
  host::PutRestore(
      this, [apply, oldName, oldNamed] { apply(oldName, oldNamed); }, [apply, name] { apply(name, true); });
  apply(name, true);
}

void Modifier::SetEnableBits(DWORD bits) {
  if (bits == enable_) return;
  DWORD old = enable_;
  auto apply = [this](DWORD b) {
    enable_ = b;
    NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
  };
  host::PutRestore(
      this, [apply, old] { apply(old); }, [apply, bits] { apply(bits); });
  apply(bits);
}

IOResult Modifier::Save(ISave* isave) {
  ULONG n = 0;
  // A modifier never renamed writes no name chunk, so after loading it keeps showing its class
  // name.
  if (named_) {
    isave->BeginChunk(kNameChunk);
    IOResult res = isave->WriteWString(name_.data());
    isave->EndChunk();
    if (res != IO_OK) return res;
  }
  isave->BeginChunk(kEnableChunk);
  IOResult res = isave->Write(&enable_, sizeof enable_, &n);
  isave->EndChunk();
  return res;
}

bool Modifier::LoadModifierChunk(ILoad* iload, IOResult& res) {
  switch (iload->CurChunkID()) {
    case kNameChunk: {
      WStr s;
      res = iload->ReadWStringChunk(s);
      if (res == IO_OK) {
        name_ = s;
        named_ = true;
      }
      return true;
    }
    case kEnableChunk: {
      DWORD bits = 0;
      ULONG n = 0;
      res = iload->Read(&bits, sizeof bits, &n);
      // Only the three enable bits are kept from the file; any other bits are dropped.
      if (res == IO_OK) enable_ = bits & (kOn | kInViews | kInRender);
      return true;
    }
    default:
      return false;
  }
}

IOResult Modifier::Load(ILoad* iload) {
  IOResult res = IO_OK;
  while ((res = iload->OpenChunk()) == IO_OK) {
    IOResult r = IO_OK;
    // Chunks that are not the modifier's own are skipped; the loop's IO_END counts as success.
    LoadModifierChunk(iload, r);
    iload->CloseChunk();
    if (r != IO_OK) return r;
  }
  return res == IO_END ? IO_OK : res;
}
