// The host of a fuzzer: started once per process as the plug-in tests start
// it (the plug-in's code registered in process, start-up finished, quiet
// mode, a step limit on scripts), with a scratch folder for the files a
// harness writes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "WStr.h"

namespace fuzzhost {

// Starts the host the first time; later calls do nothing.
void Start();
// A path in the scratch folder (the host's temporary folder).
std::string ScratchPath(const std::string& name);
// Writes bytes to path (replacing it).
void WriteFile(const std::string& path, const std::uint8_t* data, std::size_t size);
// Ends the process through libFuzzer's crash path with a message: a
// property of the host that must hold did not.
[[noreturn]] void Fail(const std::string& what);

}  // namespace fuzzhost
