// What a helper's block held before the last change of each setting whose
// set starts a load, an unload or a reload (Active, FileName, the proxy
// file and its viewport switch). The host stores a set value before it
// calls the block's accessor, so a set the accessor refuses is put back
// from here: the value the user reads back, the running work loads and a
// save writes is the one before the refused set.
//
// Kept by the block's change messages, which every store sends (a script's
// set, the plug-in's own, an undo or redo of a value), so an undone set is
// followed too. A block taken or loaded starts with its values as both.
// Four values per helper, no work per record.
#pragma once

#include "ParamBlock2.h"
#include "WStr.h"

class PreviousSettings {
 public:
  // The block's values, as the current and the previous ones.
  void Take(IParamBlock2* block);
  // The block told of a store of id: the value it held turns previous.
  void Changed(IParamBlock2* block, ParamID id);
  // Stores the previous value of id in block again (the caller keeps the
  // accessor off). Answers false for a parameter that is not kept here.
  bool PutBack(IParamBlock2* block, ParamID id) const;

 private:
  struct Text {
    WStr now;
    WStr before;
  };
  struct Number {
    int now = 0;
    int before = 0;
  };
  Number active_;
  Text fileName_;
  Text proxyFileName_;
  Number useProxyInViewport_;
};
