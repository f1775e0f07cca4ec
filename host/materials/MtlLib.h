// A material library: an ordered table of materials and maps. The scene
// material library (Interface::GetSceneMtls) lists the scene's materials;
// it references each entry (slot i holds entry i), so a listed material
// stays alive and is saved with the scene.
//
// The table can be written in place like any table: assigning an entry,
// changing the count, reserving room. Such writes keep the references in
// step but tell nobody (no messages, no undo records). Add and Remove are
// the library's own edits: they tell the dependents
// REFMSG_SUBANIM_STRUCTURE_CHANGED. Shrinking drops the entries that go;
// an entry nothing else holds is then deleted.
//
// FindMtl, Add and FindMtlByName look entries up in hash indexes, kept in
// step as entries are written and rebuilt (once) after edits that move
// entries. The name index follows renames made with MtlBase::SetName (a
// name written directly into the reference MtlBase::GetName answers is
// seen from the next SetName of any material on).
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "Mtl.h"

constexpr Class_ID MTLBASE_LIB_CLASS_ID(0x5F2B3D8C, 0x2A0C1E71);

class HOST_API MtlBaseLib : public ReferenceTarget {
 public:
  MtlBaseLib() = default;
  ~MtlBaseLib() override;

  SClass_ID SuperClassID() override { return REF_TARGET_CLASS_ID; }
  Class_ID ClassID() override { return MTLBASE_LIB_CLASS_ID; }
  void GetClassName(WStr& s, bool localized = true) const override { s = L"Material Library"; }

  // One entry, readable and assignable in place. An index outside the
  // table throws the host's index exception.
  class Slot {
   public:
    operator MtlBase*() const { return lib_->Get(i_); }  // NOLINT: reads like the entry
    MtlBase* operator->() const { return lib_->Get(i_); }
    Slot& operator=(MtlBase* m) {
      lib_->Put(i_, m);
      return *this;
    }
    Slot& operator=(const Slot& o) { return *this = static_cast<MtlBase*>(o); }

   private:
    friend class MtlBaseLib;
    Slot(MtlBaseLib* lib, int i) : lib_(lib), i_(i) {}
    MtlBaseLib* lib_;
    int i_;
  };

  int Count() const { return static_cast<int>(entries_.size()); }
  Slot operator[](int i);
  MtlBase* Get(int i) const;
  void Put(int i, MtlBase* m);
  // New entries are empty.
  void SetCount(int n);
  void Resize(int n) { if (n > 0) entries_.reserve(static_cast<size_t>(n)); }
  void ZeroCount() { SetCount(0); }

  // Appends m unless the library has it; answers its index (-1 for null).
  int Add(MtlBase* m);
  // Removes every entry that is m; answers the count left.
  int Remove(MtlBase* m);
  int FindMtl(MtlBase* m) const;
  // The first entry with that name, or -1.
  int FindMtlByName(const MSTR& name) const;
  // Empties the library (one message when it had entries).
  void DeleteAll();

  int NumRefs() override { return Count(); }
  RefTargetHandle GetReference(int i) override;
  void SetReference(int i, RefTargetHandle rtarg) override;
  // Messages of the materials do not travel on from the library.
  RefResult NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage, BOOL) override {
    return REF_STOP;
  }
  BOOL IsHeldByScene() override { return TRUE; }

 private:
  void Notify();
  // Entry i changes from old to now: the indexes follow.
  void Track(int i, MtlBase* old, MtlBase* now);
  void Reindex() const;
  std::vector<MtlBase*> entries_;
  // The first index of each entry and of each name; stale_ asks for a
  // rebuild (an entry that was first somewhere went away or moved).
  mutable std::unordered_map<MtlBase*, int> firstOf_;
  mutable std::unordered_map<std::wstring, int> firstNamed_;
  mutable bool stale_ = false;
  mutable unsigned long namesAt_ = 0;  // host::MtlRenameCount() the name index reflects
};

namespace host {
// Counts the renames of materials and maps (SetName, loading).
HOST_API unsigned long MtlRenameCount();
}  // namespace host
