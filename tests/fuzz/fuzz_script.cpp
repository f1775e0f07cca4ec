// Fuzzer: the script runner. Any text ends in a value or a script error
// (never a crash); an endless script ends in the interrupt. Each input
// starts from a fresh host state (empty scene, no globals).
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzHost.h"
#include "HostReset.h"
#include "MaxScript.h"
#include "UIRecorder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzhost::Start();
  host::ResetHostForTest();
  host::SetQuietMode(true);
  WStr text = WStr::FromUTF8(std::string(reinterpret_cast<const char*>(data), size));
  WStr error;
  host::RunScriptText(text, error);
  host::ClearListener();
  return 0;
}
