#include "FuzzHost.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "HostReset.h"
#include "LinkedInPlugin.h"
#include "MAXException.h"
#include "MaxScript.h"
#include "UIRecorder.h"

namespace fuzzhost {
namespace {

// Enough for any sensible script of a fuzzer's input size; an endless loop
// ends in the interrupt error instead of a timeout.
constexpr unsigned long long kScriptStepLimit = 200000;

// A folder in memory for the scratch files, unless TMPDIR names another.
const char* const kMemoryFolder = "/dev/shm";

}  // namespace

void Start() {
  static bool started = false;
  if (started) return;
  started = true;
  // The host syncs every file it writes; in memory that costs nothing, on
  // a disk it would be most of a run's time.
  if (std::filesystem::is_directory(kMemoryFolder)) setenv("TMPDIR", kMemoryFolder, 0);
  host::ResetHostForTest();  // the INI file and scratch files in a temporary folder
  try {
    testsupport::LoadLinkedInPlugin();
  } catch (const MAXException& e) {
    Fail("the plug-in was refused: " + e.message.ToUTF8());
  }
  host::FinishStartup();
  host::SetQuietMode(true);
  host::SetScriptStepLimit(kScriptStepLimit);
}

std::string ScratchPath(const std::string& name) { return host::TestTempFolder() + "/" + name; }

void WriteFile(const std::string& path, const std::uint8_t* data, std::size_t size) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  if (!out) Fail("cannot write " + path);
}

void Fail(const std::string& what) {
  std::cerr << "FUZZ PROPERTY FAILED: " << what << std::endl;
  std::abort();
}

}  // namespace fuzzhost
