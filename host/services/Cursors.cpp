/*
 * Stands in for the platform cursor calls. Each known standard cursor is a static object whose
 * address serves as its handle. SetCursor swaps the current handle and appends its id to a log,
 * and a test-reset hook restores the arrow with an empty log. Any handle it does not know, null
 * included, is logged as 0.
 */
#include "Cursors.h"

#include "HostReset.h"

namespace {

struct StandardCursor {
  int id;
};

// One object per standard cursor: its address is the cursor's handle.
StandardCursor gArrow{IDC_ARROW};
StandardCursor gWait{IDC_WAIT};

struct CursorState {
  HCURSOR current = &gArrow;
  std::vector<int> changes;
};

CursorState& State() {
  static CursorState s;
  static const bool hooked = (host::AddResetHook([] { s = CursorState(); }), true);
  (void)hooked;
  return s;
}

int IdOf(HCURSOR cursor) {
  if (cursor == &gArrow) return gArrow.id;
  if (cursor == &gWait) return gWait.id;
  return 0;
}

}  // namespace

HCURSOR LoadCursorW(HINSTANCE /*instance*/, int id) {
  if (id == IDC_ARROW) return &gArrow;
  if (id == IDC_WAIT) return &gWait;
  return nullptr;
}

HCURSOR SetCursor(HCURSOR cursor) {
  CursorState& s = State();
  HCURSOR previous = s.current;
  s.current = cursor;
  s.changes.push_back(IdOf(cursor));
  return previous;
}

namespace host {

int CurrentCursorId() { return IdOf(State().current); }

std::vector<int> CursorChanges() { return State().changes; }

}  // namespace host
