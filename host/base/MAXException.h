// The host's exception: a text and a numeric code. Plug-in code throws it
// with code 0; host services throw it for misuse (for example a bad Tab index).
#pragma once

#include "WStr.h"

class MAXException {
 public:
  explicit MAXException(const MCHAR* text = nullptr, int code = 0)
      : message(text ? text : L""), error(code) {}
  MAXException(const WStr& text, int code) : message(text), error(code) {}
  virtual ~MAXException() = default;

  const WStr& GetMessage() const { return message; }
  int GetErrorCode() const { return error; }

  WStr message;
  int error;
};
