// The error record every back-end operation of the box client fills: where
// the outcome was reported, its code, whether the caller may go on, and on
// request the user-facing text of the code from the language library.
//
// The last classification (the non-fatal flag of the latest Set or
// GetErrorText) is kept per thread, so one thread's error never decides
// another thread's run; a worker hands its outcome to its starter in the
// record it fills.
#pragma once

#include <string>

#include "platform/win32/types.h"

// Codes of the device's box library that the browser and the automatic
// download answer in their own way.
inline constexpr DWORD kServiceDisabledCode = 1260;  // the device's box service is off
inline constexpr DWORD kUnknownProductCode = 1605;
inline constexpr DWORD kNoConnectionCode = 2250;

class CSHLIBException {
 public:
  CSHLIBException() = default;
  // A copy takes file, line, code and flag; its text starts empty.
  CSHLIBException(const CSHLIBException& other);
  // Assignment keeps this record's text.
  CSHLIBException& operator=(const CSHLIBException& other);
  virtual ~CSHLIBException() = default;

  // Stores the outcome and classifies the code; answers the flag. Code 11
  // keeps the flag and answers non-zero.
  int Set(const char* file, int line, DWORD code);
  int IsNonFatal() const { return non_fatal_; }
  DWORD GetCode() const { return code_; }
  int IsCode(DWORD code) const { return code_ == code ? 1 : 0; }
  int IsNotCode(DWORD code) const { return code_ != code ? 1 : 0; }
  // Fills the text of the code from the loaded QXLang.dll and adjusts the
  // flag; with no QXLang.dll loaded in the process the text stays empty and
  // the flag unchanged.
  const char* GetErrorText();

  const std::string& file() const { return file_; }
  int line() const { return line_; }

  // The flag of the latest classification made on the calling thread (1
  // before any).
  static int LastClassification();

 private:
  void Classify(int non_fatal);

  std::string file_;
  int line_ = 0;
  DWORD code_ = 0;
  int non_fatal_ = 1;
  std::string text_;
};
