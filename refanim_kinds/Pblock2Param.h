// The records of single parameter values that a parameter-block-2 record
// keeps for the values the user set by hand. A record knows its parameter
// by the internal name; the parameter id is only a cache that is trusted
// while the name at that id still matches (-1: not found, or could not be
// written). Each class captures its kind of value from a block, writes it
// back into the block a reload brings, clones itself and saves itself as
// three chunks: the name, the id and tab index, the value.
//
// The tab index is the table element the value belongs to (0 for a
// parameter that is not a table); a TabParam, which describes the size of
// a whole table, has -1.
#pragma once

#include <initializer_list>

#include "Geometry.h"
#include "ParamBlock2.h"
#include "SceneIO.h"
#include "WStr.h"

// Type codes of the record classes, as saved before each record.
constexpr int PB2PARAM_TYPE_NONE = 0;
constexpr int PB2PARAM_TYPE_POINT3 = 1;
constexpr int PB2PARAM_TYPE_POINT4 = 2;
constexpr int PB2PARAM_TYPE_INT = 3;
constexpr int PB2PARAM_TYPE_FLOAT = 4;
constexpr int PB2PARAM_TYPE_MATRIX3 = 5;
constexpr int PB2PARAM_TYPE_STRING = 6;
constexpr int PB2PARAM_TYPE_BITMAP = 7;
constexpr int PB2PARAM_TYPE_TAB = 8;
constexpr int PB2PARAM_TYPE_POINT2 = 9;

// The record's own chunks, read by position.
constexpr USHORT PB2PARAM_CHUNK_NAME = 0;
constexpr USHORT PB2PARAM_CHUNK_IDS = 1;
constexpr USHORT PB2PARAM_CHUNK_VALUE = 2;

// Parameter definitions with this flag are never written back.
constexpr int PB2PARAM_READ_ONLY_FLAG = 0x8000;

// The plain record: a parameter of a type no other class is made for. It
// holds, reads and writes no value.
class Pblock2Param {
 public:
  Pblock2Param() = default;
  Pblock2Param(const Pblock2Param&) = delete;
  Pblock2Param& operator=(const Pblock2Param&) = delete;
  virtual ~Pblock2Param() = default;

  virtual int GetType() { return PB2PARAM_TYPE_NONE; }
  // The three chunks; the first failing step's result.
  virtual IOResult Load(ILoad* iload);
  virtual IOResult Save(ISave* isave);
  virtual IOResult LoadValue(ILoad*) { return IO_OK; }
  virtual IOResult SaveValue(ISave*) { return IO_OK; }
  // Reads the value at the stored id and tab index (no name check).
  virtual void Capture(IParamBlock2*) {}
  // Writes the value into the parameter of the same name.
  virtual void Apply(IParamBlock2*) {}
  virtual Pblock2Param* Clone();
  virtual void CopyBase(Pblock2Param* from, Pblock2Param* to);

  // Name, id and tab index from the block, then Capture.
  void Init(ParamID id, int tabIndex, IParamBlock2* block);
  // Finds the record's parameter in block by name (the stored id first);
  // type answers its base type (-1 when not found), tabFlag (when given)
  // its table bit. False when it is missing, read-only, or the tab index
  // is outside the table.
  bool Resolve(IParamBlock2* block, int& type, int* tabFlag);

  const WStr& GetName() const { return name_; }
  int GetParamID() const { return paramID_; }
  int GetTabIndex() const { return tabIndex_; }
  void SetParamID(int id) { paramID_ = id; }
  void SetTabIndex(int tabIndex) { tabIndex_ = tabIndex; }
  void SetName(const WStr& name) { name_ = name; }

 protected:
  // The stored id as the host takes it (its low 16 bits).
  ParamID HostID() const { return static_cast<ParamID>(paramID_ & 0xFFFF); }
  // Resolve, and the resolved type is one of types; else unresolved.
  bool ResolveAs(IParamBlock2* block, std::initializer_list<int> types);

 private:
  WStr name_;
  int paramID_ = -1;
  int tabIndex_ = 0;
};

// A value that is saved as its raw bytes.
template <class T, int kTypeCode>
class Pblock2RawParam : public Pblock2Param {
 public:
  int GetType() override { return kTypeCode; }
  IOResult LoadValue(ILoad* iload) override;
  IOResult SaveValue(ISave* isave) override;

  T value{};
};

class Point3Param : public Pblock2RawParam<Point3, PB2PARAM_TYPE_POINT3> {
 public:
  void Capture(IParamBlock2* block) override;
  void Apply(IParamBlock2* block) override;
  Pblock2Param* Clone() override;
};

class Point4Param : public Pblock2RawParam<Point4, PB2PARAM_TYPE_POINT4> {
 public:
  void Capture(IParamBlock2* block) override;
  void Apply(IParamBlock2* block) override;
  Pblock2Param* Clone() override;
};

class IntParam : public Pblock2RawParam<int, PB2PARAM_TYPE_INT> {
 public:
  void Capture(IParamBlock2* block) override;
  // Left to the parameter's controller when it has sub-anims.
  void Apply(IParamBlock2* block) override;
  Pblock2Param* Clone() override;
};

class FloatParam : public Pblock2RawParam<float, PB2PARAM_TYPE_FLOAT> {
 public:
  void Capture(IParamBlock2* block) override;
  // Left to the parameter's controller when it has sub-anims.
  void Apply(IParamBlock2* block) override;
  Pblock2Param* Clone() override;
};

// Four rows of three floats, then the matrix's flags word: 52 bytes.
class Matrix3Param : public Pblock2RawParam<Matrix3, PB2PARAM_TYPE_MATRIX3> {
 public:
  void Capture(IParamBlock2* block) override;
  void Apply(IParamBlock2* block) override;
  Pblock2Param* Clone() override;
};

class Point2Param : public Pblock2RawParam<Point2, PB2PARAM_TYPE_POINT2> {
 public:
  void Capture(IParamBlock2* block) override;
  void Apply(IParamBlock2* block) override;
  Pblock2Param* Clone() override;
};

class StringParam : public Pblock2Param {
 public:
  int GetType() override { return PB2PARAM_TYPE_STRING; }
  IOResult LoadValue(ILoad* iload) override;
  IOResult SaveValue(ISave* isave) override;
  void Capture(IParamBlock2* block) override;
  // Written at every apply.
  void Apply(IParamBlock2* block) override;
  Pblock2Param* Clone() override;

  WStr value;
};

// A bitmap the record owns, or none. "No bitmap" is saved as an empty value
// chunk and loaded back as none; applying none clears the block's bitmap
// (the user took the image away).
class BitmapParam : public Pblock2Param {
 public:
  ~BitmapParam() override;
  int GetType() override { return PB2PARAM_TYPE_BITMAP; }
  IOResult LoadValue(ILoad* iload) override;
  IOResult SaveValue(ISave* isave) override;
  void Capture(IParamBlock2* block) override;
  void Apply(IParamBlock2* block) override;
  Pblock2Param* Clone() override;

  PBBitmap* GetBitmap() const { return bitmap_; }
  // Takes bitmap over.
  void SetBitmap(PBBitmap* bitmap);

 private:
  PBBitmap* bitmap_ = nullptr;
};

// The size of a table parameter and its base type (table bit cleared).
class TabParam : public Pblock2Param {
 public:
  int GetType() override { return PB2PARAM_TYPE_TAB; }
  IOResult LoadValue(ILoad* iload) override;
  IOResult SaveValue(ISave* isave) override;
  void Capture(IParamBlock2* block) override;
  // Sets the table's count when it differs.
  void Apply(IParamBlock2* block) override;
  Pblock2Param* Clone() override;

  int count = 0;
  int baseType = 0;
};

// An empty record of the class for the type code (1 to 9); a plain record
// for any other code.
Pblock2Param* CreatePblock2Param(int typeCode);
// The class a parameter of this host type (table bit cleared) gets, as a
// type code; PB2PARAM_TYPE_NONE for types no class is made for.
int Pblock2ParamTypeFor(int paramType);
