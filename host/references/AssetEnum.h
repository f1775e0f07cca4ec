// The host's asset enumeration: the files a scene's objects use (bitmaps,
// referenced scenes, caches), as the asset tools list them. An object tells
// its files to a callback in its EnumAuxFiles: either as recorded assets
// (a file name and an asset type), or, when the tool asks for accessors,
// as accessors through which the tool can read and replace each file.
//
// The enumeration walks the scene from its root through every reference;
// with FILE_ENUM_CHECK_AWORK1 an animatable reached twice (an instance) is
// told once: the walk marks each one with the first work flag, cleared on
// every animatable of the scene before it starts. A node deleted while the
// walk runs (a tool replaced a file through an accessor) is passed over.
#pragma once

#include <vector>

#include "WStr.h"

class Animatable;
class INode;

// The host's first work flag of the animatable flag word.
constexpr DWORD A_WORK1 = 0x20000;

// What the asset tools ask for.
constexpr DWORD FILE_ENUM_ALL = 0x0000;
constexpr DWORD FILE_ENUM_CHECK_AWORK1 = 0x0001;
constexpr DWORD FILE_ENUM_ACCESSOR_INTERFACE = 0x0002;

// Asset types.
constexpr int kAssetTypeOther = 0;
constexpr int kAssetTypeBitmap = 1;
constexpr int kAssetTypeXRef = 7;  // a scene file another scene references

// An asset: a file and its type. An asset made from an empty file name is
// the invalid asset.
class HOST_API AssetUser {
 public:
  AssetUser() = default;
  AssetUser(const WStr& fileName, int type) : fileName_(fileName), type_(type) {}
  const WStr& GetFileName() const { return fileName_; }
  int GetType() const { return type_; }
  bool IsValid() const { return fileName_.Length() > 0; }
  bool operator==(const AssetUser& o) const { return fileName_ == o.fileName_ && type_ == o.type_; }

 private:
  WStr fileName_;
  int type_ = kAssetTypeOther;
};

// Reads and replaces one file of an object.
class HOST_API IAssetAccessor {
 public:
  virtual ~IAssetAccessor() = default;
  virtual AssetUser GetAsset() const = 0;
  // TRUE when the object took the new file.
  virtual bool SetAsset(const AssetUser& asset) = 0;
  virtual int GetAssetType() const = 0;
};

class HOST_API AssetEnumCallback {
 public:
  virtual ~AssetEnumCallback() = default;
  virtual void RecordAsset(const AssetUser& asset) = 0;
  // An accessor declared during an enumeration lives only during the call.
  virtual void DeclareAsset(IAssetAccessor& accessor) {}
};

// The path configuration's record of an input file: hands the asset to the
// callback.
HOST_API void RecordInputAsset(const AssetUser& asset, AssetEnumCallback& callback, DWORD flags);

namespace host {

// The assets of the whole scene, as the asset tools gather them.
HOST_API void EnumerateSceneAssets(AssetEnumCallback& callback, DWORD flags);

// A callback that keeps what it is told, in order: recorded assets, and
// the assets the declared accessors had when they were declared.
class HOST_API AssetCollector : public AssetEnumCallback {
 public:
  void RecordAsset(const AssetUser& asset) override { recorded.push_back(asset); }
  void DeclareAsset(IAssetAccessor& accessor) override { declared.push_back(accessor.GetAsset()); }
  std::vector<AssetUser> recorded;
  std::vector<AssetUser> declared;
};

}  // namespace host
