/*
 * Raises the host exception, code 0, for any failed Tab bounds check.
 */
#include "Tab.h"

void ThrowTabIndexError() {
  throw MAXException(L"Invalid index passed into a Max SDK Tab::operator[]", 0);
}
