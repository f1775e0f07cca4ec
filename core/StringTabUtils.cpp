/*
 * Copies, empties, searches and prunes tables whose entries each own a heap string; clearing and
 * removal delete the strings they drop.
 */
#include "core/StringTabUtils.h"

StringTab* CopyStringTab(const StringTab& source) {
  auto* copy = new StringTab;
  copy->SetCount(source.Count());
  // Null entries stay null here, whereas AppendStringCopies turns them into empty strings.
  for (int i = 0; i < source.Count(); ++i) (*copy)[i] = source[i] ? new WStr(*source[i]) : nullptr;
  return copy;
}

void AppendStringCopies(const StringTab& from, StringTab& to) {
  for (WStr* s : from) to.Append(new WStr(s ? *s : WStr()));
}

void ClearStringTab(StringTab& tab) {
  for (int i = 0; i < tab.Count(); ++i) delete tab[i];
  tab.SetCount(0);
}

int FindStringInTab(const StringTab& tab, const WStr& text) {
  for (int i = tab.Count() - 1; i >= 0; --i)
    if (tab[i] && *tab[i] == text) return i;
  return -1;
}

void RemoveStringFromTab(StringTab& tab, const WStr& text) {
  // Walking down from the end keeps the indices still to visit valid after each Delete.
  for (int i = tab.Count() - 1; i >= 0; --i) {
    if (tab[i] && *tab[i] == text) {
      delete tab[i];
      tab.Delete(i, 1);
    }
  }
}
