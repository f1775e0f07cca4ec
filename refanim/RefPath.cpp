/*
 * Helpers that build record paths one level deeper and test paths by prefix. The name version
 * deep-copies every string, turning a null entry into an empty string, and the caller frees the
 * copies.
 */
#include "refanim/RefPath.h"

RefPathNames ExtendRefPath(const RefPathNames& names, const WStr& name) {
  RefPathNames out;
  for (WStr* n : names) out.Append(new WStr(n ? *n : WStr()));
  out.Append(new WStr(name));
  return out;
}

RefPathNumbers ExtendRefPath(const RefPathNumbers& numbers, int number) {
  RefPathNumbers out = numbers;
  out.Append(number);
  return out;
}

bool RefPathStartsWith(const RefPathNumbers& path, const RefPathNumbers& prefix) {
  // A prefix longer than the path cannot match; an empty prefix always does.
  if (path.Count() < prefix.Count()) return false;
  for (int i = 0; i < prefix.Count(); ++i)
    if (path[i] != prefix[i]) return false;
  return true;
}

bool RefPathStartsWith(const RefPathNames& path, const RefPathNames& prefix) {
  if (path.Count() < prefix.Count()) return false;
  // A null entry on either side reads as this empty string.
  const WStr empty;
  for (int i = 0; i < prefix.Count(); ++i) {
    const WStr& a = path[i] ? *path[i] : empty;
    const WStr& b = prefix[i] ? *prefix[i] : empty;
    if (a != b) return false;
  }
  return true;
}
