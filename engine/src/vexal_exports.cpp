// The library's exported entry points.
#define VEXAL_BUILDING
#include "vexal.h"

#include <new>
#include <string>

#include "error_texts.h"
#include "evaluate_expression.h"

extern "C" {

// C-linkage entry points that hand text to the evaluator in namespace vexal and pass its result
// straight back. Wide text goes through by pointer cast alone, while narrow text is first
// converted to UTF-16 and then takes the same path as here.
VEXAL_API double VEXAL_CALL VexalEvalW(const VexalWideChar* text, double errorValue) {
  return vexal::EvaluateText(reinterpret_cast<const char16_t*>(text), errorValue);
}

VEXAL_API double VEXAL_CALL VexalEvalA(const char* text, double errorValue) {
  if (text == nullptr) return errorValue;
  // The conversion allocates, and a C++ exception must not cross the C boundary into a caller that
  // may not be C++.
  try {
    std::u16string wide;
    if (!vexal::AnsiToUtf16(text, wide)) return errorValue;
    // The evaluator reads the buffer owned by `wide`, which stays alive until this call has
    // returned.
    return vexal::EvaluateText(wide.c_str(), errorValue);
  } catch (...) {  // storage for the converted text could not be obtained
    return errorValue;
  }
}

VEXAL_API double VEXAL_CALL VexalEval(const char* text, double errorValue) {
  return VexalEvalA(text, errorValue);
}

// A plain result equal to errorValue is ambiguous; diagnostic->kind, compared with VEXAL_OK,
// settles whether evaluation failed.
VEXAL_API double VEXAL_CALL VexalEvalExW(const VexalWideChar* text, double errorValue,
                                         unsigned flags, VexalDiagnostic* diagnostic) {
  return vexal::EvaluateTextDiagnosed(reinterpret_cast<const char16_t*>(text), errorValue, flags,
                                      diagnostic);
}

VEXAL_API const VexalWideChar* VEXAL_CALL VexalErrorTextW(int kind, int languageId) {
  // Only the pointer type changes here; the text is not copied.
  return reinterpret_cast<const VexalWideChar*>(vexal::ErrorText(kind, languageId));
}

}  // extern "C"

#ifdef _WIN32
#include <windows.h>

// Loading and unloading need no work of the library's own.
extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
#endif
