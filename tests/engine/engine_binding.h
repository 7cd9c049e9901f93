// Binds the built library's exports by name, as a program that loads it at run time does.
#ifndef NOMIKU_TESTS_ENGINE_ENGINE_BINDING_H_
#define NOMIKU_TESTS_ENGINE_ENGINE_BINDING_H_

#include <string>

#include "vexal.h"

namespace vexal_test {

using NarrowEval = double(VEXAL_CALL*)(const char*, double);

struct EngineExports {
  VexalEvalWFunc eval_w = nullptr;
  NarrowEval eval_a = nullptr;
  NarrowEval eval = nullptr;
  VexalEvalExWFunc eval_ex_w = nullptr;
  VexalErrorTextWFunc error_text_w = nullptr;
};

// Loads the library once per process; the pointers are null when an export is missing.
const EngineExports& Engine();

// Evaluates a UTF-8 test text through VexalEvalW.
double EvalW(const std::string& utf8, double error_value);

// Evaluates a UTF-8 test text through VexalEvalExW.
double EvalExW(const std::string& utf8, double error_value, unsigned flags,
               VexalDiagnostic* diagnostic);

}  // namespace vexal_test

#endif  // NOMIKU_TESTS_ENGINE_ENGINE_BINDING_H_
