/*
 * Loads string-table text into one static buffer that every call overwrites.
 */
#include "core/StringLoader.h"

#include "PluginLoader.h"
#include "core/ModuleInstance.h"

namespace {

MCHAR textBuffer[VT_STRING_BUFFER_SIZE];

}  // namespace

const MCHAR* GetString(int id) {
  HINSTANCE instance = GetModuleInstance();
  if (!instance) return nullptr;
  // A result of 0 means the id has no text.
  if (LoadStringW(instance, static_cast<UINT>(id), textBuffer, VT_STRING_BUFFER_SIZE) <= 0) return nullptr;
  return textBuffer;
}
