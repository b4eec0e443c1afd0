/*
 * Turns a back-end code into a fatal or non-fatal flag and, on request, into the language
 * library's text for it. Set stores the outcome and picks a first flag from a short list of codes;
 * GetErrorText later looks the stored code up in a table, which supplies the text and may overrule
 * that flag. Both change the flag through Classify, which also updates the calling thread's last
 * classification.
 */
#include "boxclient/shlib_exception.h"

#include "boxclient/lang_text.h"
#include "platform/win32/module.h"

namespace {

// Per thread: a page worker's failure must not stop the browser's run.
thread_local int last_classification = 1;

// kKeep leaves standing whatever flag Set chose; the other two overwrite it once the text is
// fetched.
enum class Flag { kKeep, kFatal, kNonFatal };

struct CodeText {
  DWORD code;
  UINT text;  // 0: the empty text
  Flag flag;
};

constexpr UINT kGeneralFailure = 337;

// The text and flag of each code GetErrorText knows; others: 337, fatal.
constexpr CodeText kCodeTexts[] = {
    {0, 0, Flag::kNonFatal},       {2, 316, Flag::kKeep},       {3, 454, Flag::kKeep},
    {4, 337, Flag::kFatal},        {5, 314, Flag::kKeep},       {6, 337, Flag::kFatal},
    {8, 320, Flag::kKeep},         {11, 337, Flag::kFatal},     {12, 416, Flag::kFatal},
    {13, 337, Flag::kKeep},        {14, 320, Flag::kKeep},      {16, 337, Flag::kFatal},
    {20, 449, Flag::kKeep},        {21, 417, Flag::kFatal},     {29, 337, Flag::kFatal},
    {30, 337, Flag::kKeep},        {32, 337, Flag::kFatal},     {38, 337, Flag::kFatal},
    {50, 416, Flag::kKeep},        {58, 416, Flag::kFatal},     {82, 337, Flag::kFatal},
    {87, 337, Flag::kFatal},       {110, 422, Flag::kKeep},     {112, 424, Flag::kKeep},
    {160, 337, Flag::kNonFatal},   {161, 423, Flag::kKeep},     {170, 318, Flag::kNonFatal},
    {183, 446, Flag::kKeep},       {995, 337, Flag::kKeep},     {1058, 311, Flag::kFatal},
    {1060, 312, Flag::kFatal},     {1062, 313, Flag::kFatal},   {1127, 337, Flag::kFatal},
    {1216, 52, Flag::kKeep},       {1223, 321, Flag::kKeep},    {1225, 317, Flag::kFatal},
    {1238, 418, Flag::kFatal},     {1260, 0, Flag::kFatal},     {1327, 519, Flag::kNonFatal},
    {1359, 337, Flag::kFatal},     {1379, 499, Flag::kFatal},   {1460, 319, Flag::kFatal},
    {1605, 501, Flag::kFatal},     {2250, 329, Flag::kFatal},   {4319, 451, Flag::kKeep},
    {4351, 419, Flag::kFatal},     {12002, 420, Flag::kFatal},  {12004, 416, Flag::kFatal},
    {12008, 421, Flag::kFatal},    {12012, 421, Flag::kFatal},  {12029, 451, Flag::kKeep},
    // A file name the ANSI code page cannot hold; a document past the writers' size limit.
    {123, 525, Flag::kFatal},      {223, 522, Flag::kFatal},
};

CodeText TextOf(DWORD code) {
  for (const CodeText& entry : kCodeTexts) {
    if (entry.code == code) return entry;
  }
  // A code without a row still gets a text and ends up fatal, so callers need no separate check
  // for unknown codes.
  return {code, kGeneralFailure, Flag::kFatal};
}

}  // namespace

// Copying bypasses Classify, so the thread's last classification stays as it was.
CSHLIBException::CSHLIBException(const CSHLIBException& other)
    : file_(other.file_), line_(other.line_), code_(other.code_), non_fatal_(other.non_fatal_) {}

CSHLIBException& CSHLIBException::operator=(const CSHLIBException& other) {
  if (this == &other) return *this;
  file_ = other.file_;
  line_ = other.line_;
  code_ = other.code_;
  non_fatal_ = other.non_fatal_;
  return *this;
}

int CSHLIBException::Set(const char* file, int line, DWORD code) {
  // A std::string must not be built from a null pointer, hence the empty name.
  file_ = file == nullptr ? "" : file;
  line_ = line;
  code_ = code;
  switch (code) {
    case 11:
      // Returns without Classify: a stored 0 is answered as 1, yet the record and the thread's
      // last classification stay unchanged.
      return non_fatal_ != 0 ? non_fatal_ : 1;
    case 0:
    case 160:
    case 161:
    case 170:
    case 1238:
    case 1327:
      Classify(1);
      break;
    default:
      Classify(0);
  }
  return non_fatal_;
}

const char* CSHLIBException::GetErrorText() {
  // Cleared first, so an early return cannot hand out the text of an earlier code.
  text_.clear();
  HMODULE module = GetModuleHandle(kLangLibraryName);
  if (module == nullptr) return text_.c_str();
  const CodeText entry = TextOf(code_);
  if (entry.text != 0) text_ = LoadLangText(entry.text, module);
  // The answer of IsNonFatal can change here: code 1238 gets 1 from Set, but its row is kFatal, so
  // it becomes 0.
  if (entry.flag != Flag::kKeep) Classify(entry.flag == Flag::kNonFatal ? 1 : 0);
  // The pointer refers to this record's own string and lasts only until the next call or the
  // record's end.
  return text_.c_str();
}

int CSHLIBException::LastClassification() { return last_classification; }

void CSHLIBException::Classify(int non_fatal) {
  non_fatal_ = non_fatal;
  last_classification = non_fatal;
}
