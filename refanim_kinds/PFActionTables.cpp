/*
 * Deep-copies a Particle Flow record's action tables and deleted connections. Copied monitored
 * entries are relinked by position, so they point into the new tables and not the source's.
 */
#include "refanim_kinds/PFActionTables.h"

int PFActionTables::PositionOf(const AddedAction* a) const {
  // A null pointer gives -1, as does an entry not in this table; the search is linear.
  for (size_t i = 0; a && i < added.size(); ++i)
    if (added[i].get() == a) return static_cast<int>(i);
  return -1;
}

int PFActionTables::PositionOf(const ToggledAction* t) const {
  for (size_t i = 0; t && i < toggled.size(); ++i)
    if (toggled[i].get() == t) return static_cast<int>(i);
  return -1;
}

PFActionTables PFActionTables::Copy() const {
  PFActionTables out;
  for (const auto& t : toggled) out.toggled.push_back(std::make_unique<ToggledAction>(*t));
  for (const auto& a : added) out.added.push_back(std::make_unique<AddedAction>(*a));
  for (const auto& m : monitored) {
    auto copy = std::make_unique<MonitoredAction>(*m);
    const int a = PositionOf(m->added);
    const int t = PositionOf(m->toggled);
    // A link to added[2] becomes out.added[2]; a null link, or one found in neither table, becomes
    // null.
    copy->added = a >= 0 ? out.added[static_cast<size_t>(a)].get() : nullptr;
    copy->toggled = t >= 0 ? out.toggled[static_cast<size_t>(t)].get() : nullptr;
    out.monitored.push_back(std::move(copy));
  }
  return out;
}

DeletedConnections CopyDeletedConnections(const DeletedConnections& from) {
  DeletedConnections out;
  for (const auto& d : from) out.push_back(std::make_unique<DeletedConnection>(*d));
  return out;
}
