// Fuzzer: INI files. The input gives a file's bytes and one setting to
// write. Reading never fails; a write either is refused and leaves the
// file's bytes as they were, or stores the value so that it reads back
// exactly, keeping every other line's bytes (and a byte-order mark).
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "FuzzHost.h"
#include "IniFile.h"

namespace {

const std::string kBom = "\xEF\xBB\xBF";

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The lines of a file's bytes after its byte-order mark, without '\n'.
std::vector<std::string> Lines(const std::string& bytes) {
  std::vector<std::string> lines;
  size_t start = bytes.compare(0, kBom.size(), kBom) == 0 ? kBom.size() : 0;
  while (start < bytes.size()) {
    size_t nl = bytes.find('\n', start);
    if (nl == std::string::npos) nl = bytes.size();
    lines.push_back(bytes.substr(start, nl - start));
    start = nl + 1;
  }
  return lines;
}

// A text: UTF-8 decoded, or (to reach what UTF-8 cannot carry) raw code
// units of up to 21 bits and beyond.
WStr Text(FuzzedDataProvider& in) {
  if (in.ConsumeBool()) return WStr::FromUTF8(in.ConsumeRandomLengthString(64));
  std::wstring s;
  const size_t n = in.ConsumeIntegralInRange<size_t>(0, 16);
  for (size_t i = 0; i < n; ++i) s += static_cast<wchar_t>(in.ConsumeIntegralInRange<std::uint32_t>(1, 0x110001));
  return WStr(s);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzhost::Start();
  FuzzedDataProvider in(data, size);
  const WStr section = Text(in), key = Text(in), value = Text(in);
  const std::string before = in.ConsumeRemainingBytesAsString();
  const std::string path = fuzzhost::ScratchPath("fuzz.ini");
  fuzzhost::WriteFile(path, reinterpret_cast<const std::uint8_t*>(before.data()), before.size());
  const WStr file = WStr::FromUTF8(path);

  (void)host::GetINISetting(file, section, key);
  if (!host::SetINISetting(file, section, key, value)) {
    if (ReadAll(path) != before) fuzzhost::Fail("a refused setting changed the file");
    return 0;
  }
  const std::string after = ReadAll(path);
  if (host::GetINISetting(file, section, key) != value) fuzzhost::Fail("a stored value reads back differently");
  if ((before.compare(0, kBom.size(), kBom) == 0) != (after.compare(0, kBom.size(), kBom) == 0))
    fuzzhost::Fail("the byte-order mark was not kept");
  // Every line but the one replaced keeps its bytes, in order; lines are
  // only added (the new key, a new section).
  const std::vector<std::string> a = Lines(before), b = Lines(after);
  if (a.size() == b.size()) {
    int changed = 0;
    for (size_t i = 0; i < a.size(); ++i) changed += a[i] != b[i];
    if (changed > 1) fuzzhost::Fail("a line other than the key's changed its bytes");
  } else {
    size_t j = 0;
    for (const std::string& line : a) {
      while (j < b.size() && b[j] != line) ++j;
      if (j == b.size()) fuzzhost::Fail("a line of the file changed its bytes or was lost");
      ++j;
    }
  }
  return 0;
}
