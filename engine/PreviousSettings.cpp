/*
 * Keeps, for four helper settings, the value the block holds now and the one it held before its
 * last store, and can write that earlier value back. Take seeds both from the block, Changed
 * shifts the pair on each store, and PutBack stores the earlier value again.
 */
#include "engine/PreviousSettings.h"

#include "engine/VantorelHelper.h"

namespace {

// A null string from the block becomes an empty WStr, so a cleared text setting is kept and put
// back as empty.
WStr TextOf(IParamBlock2* block, ParamID id) {
  const MCHAR* text = block->GetStr(id, 0);
  return text ? WStr(text) : WStr();
}

}  // namespace

void PreviousSettings::Take(IParamBlock2* block) {
  if (!block) return;
  // Both halves start equal, so a PutBack before any change stores the value the block already
  // holds.
  active_.now = active_.before = block->GetInt(VH_ACTIVE, 0);
  fileName_.now = fileName_.before = TextOf(block, VH_FILE_NAME);
  proxyFileName_.now = proxyFileName_.before = TextOf(block, VH_PROXY_FILE_NAME);
  useProxyInViewport_.now = useProxyInViewport_.before = block->GetInt(VH_USE_PROXY_IN_VIEWPORT, 0);
}

void PreviousSettings::Changed(IParamBlock2* block, ParamID id) {
  if (!block) return;
  // Example: active_ at {now 1, before 1} and a store of 0 gives {now 0, before 1}, so PutBack
  // writes 1.
  auto number = [&](Number& n) {
    n.before = n.now;
    n.now = block->GetInt(id, 0);
  };
  auto text = [&](Text& t) {
    t.before = t.now;
    t.now = TextOf(block, id);
  };
  switch (id) {
    case VH_ACTIVE:
      number(active_);
      return;
    case VH_FILE_NAME:
      text(fileName_);
      return;
    case VH_PROXY_FILE_NAME:
      text(proxyFileName_);
      return;
    case VH_USE_PROXY_IN_VIEWPORT:
      number(useProxyInViewport_);
      return;
    // Stores of other ids leave all four pairs unchanged.
    default:
      return;
  }
}

bool PreviousSettings::PutBack(IParamBlock2* block, ParamID id) const {
  if (!block) return false;
  switch (id) {
    case VH_ACTIVE:
      block->SetValue(id, 0, active_.before);
      return true;
    case VH_FILE_NAME:
      block->SetValue(id, 0, fileName_.before.data());
      return true;
    case VH_PROXY_FILE_NAME:
      block->SetValue(id, 0, proxyFileName_.before.data());
      return true;
    case VH_USE_PROXY_IN_VIEWPORT:
      block->SetValue(id, 0, useProxyInViewport_.before);
      return true;
    default:
      return false;
  }
}
