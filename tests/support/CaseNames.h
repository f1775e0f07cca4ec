// Readable names for the cases of parameterised tests: a test's line in
// ctest and in a failure says which case it ran (Kinds/FactoryKindTest.X/
// Kind_0x30004), where GoogleTest would otherwise number the cases and print
// a case's raw bytes.
//
//   INSTANTIATE_TEST_SUITE_P(Cases, MyTest, ::testing::ValuesIn(kCases), testsupport::CaseNames());
//       a case's `name` (or `label`, `what`) field; a number, truth value or
//       anything with a PrintTo of its own as printed
//   INSTANTIATE_TEST_SUITE_P(Cases, MyTest, ::testing::ValuesIn(kCases),
//                            testsupport::CaseNamesBy([](const MyCase& c) { return testsupport::CaseName("Id", c.id);
//                            }));
//       a name made from the case's fields
//
// GoogleTest stops the program when two cases of a table get the same name,
// so a table's names must tell its cases apart.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <type_traits>

namespace testsupport {

namespace casenames {

inline bool NameChar(wchar_t c) {
  return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9');
}

// The word an operator reads as in a name, or null: cases that differ only
// in one (1 + 2, 1 - 2) keep different names.
inline const char* OperatorWord(wchar_t c) {
  switch (c) {
    case L'-':
      return "Minus";
    case L'+':
      return "Plus";
    case L'*':
      return "Times";
    case L'/':
      return "Over";
    case L'=':
      return "Eq";
    case L'<':
      return "Lt";
    case L'>':
      return "Gt";
    default:
      return nullptr;
  }
}

// Keeps letters and digits, writes operators as words, and turns every
// other run of characters into one '_' (none at either end).
template <class Char>
std::string Sanitized(std::basic_string_view<Char> text) {
  std::string out;
  bool gap = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const wchar_t c = static_cast<wchar_t>(text[i]);
    if (NameChar(c)) {
      if (gap && !out.empty()) out += '_';
      gap = false;
      out += static_cast<char>(c);
    } else if (const char* word = OperatorWord(c)) {
      if (!out.empty()) out += '_';
      gap = true;
      out += word;
    } else {
      gap = true;
    }
  }
  return out;
}

inline std::string Part(const char* text) { return text ? Sanitized(std::string_view(text)) : std::string(); }
inline std::string Part(const wchar_t* text) { return text ? Sanitized(std::wstring_view(text)) : std::string(); }
inline std::string Part(const std::string& text) { return Sanitized(std::string_view(text)); }
inline std::string Part(const std::wstring& text) { return Sanitized(std::wstring_view(text)); }
inline std::string Part(bool value) { return value ? "true" : "false"; }
template <class Value>
requires std::is_arithmetic_v<Value> || std::is_enum_v<Value> std::string Part(Value value) {
  return Sanitized(std::string_view(::testing::PrintToString(value)));
}

}  // namespace casenames

// A number written in hexadecimal (class ids, message codes, flags).
inline std::string Hex(unsigned long value) {
  char text[24];
  std::snprintf(text, sizeof text, "0x%lx", value);
  return text;
}

// The parts as one test name, joined with '_'; empty parts are left out, and
// a name with nothing in it reads "Empty".
template <class... Parts>
std::string CaseName(const Parts&... parts) {
  std::string name;
  for (const std::string& part : {casenames::Part(parts)...}) {
    if (part.empty()) continue;
    if (!name.empty()) name += '_';
    name += part;
  }
  return name.empty() ? std::string("Empty") : name;
}

// The name generator of a table whose cases name themselves.
struct CaseNames {
  template <class Case>
  std::string operator()(const ::testing::TestParamInfo<Case>& info) const {
    const Case& c = info.param;
    if constexpr (requires { c.name; })
      return CaseName(c.name);
    else if constexpr (requires { c.label; })
      return CaseName(c.label);
    else if constexpr (requires { c.what; })
      return CaseName(c.what);
    else if constexpr (std::is_arithmetic_v<Case> || std::is_enum_v<Case>)
      return CaseName(c);
    else
      return CaseName(std::string(::testing::PrintToString(c)));
  }
};

// The name generator of a table whose names are made from the case's fields.
template <class MakeName>
auto CaseNamesBy(MakeName makeName) {
  return [makeName](const auto& info) { return std::string(makeName(info.param)); };
}

}  // namespace testsupport
