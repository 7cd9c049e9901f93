/*
 * Opens the engine library at run time, looks up its exports by name and offers helpers that run
 * UTF-8 test texts through the wide ones. The first call of Engine() does the loading and stores
 * the table in a static that later calls share. A library that can't be opened ends the process
 * with a message on stderr.
 */
#include "engine_binding.h"

#include <cstdio>
#include <cstdlib>

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif

#include "common/text/wide_text.h"
#include "product_names.h"

namespace vexal_test {

namespace {

EngineExports Load() {
  EngineExports e;
#ifdef _WIN32
  // The empty wide literal joins with the narrow file name macro, which makes the whole literal
  // wide as LoadLibraryW needs.
  HMODULE module = LoadLibraryW(L"" NOMIKU_LIBRARY_FILE);
  if (module == nullptr) {
    std::fprintf(stderr, NOMIKU_LIBRARY_FILE " not found\n");
    std::abort();
  }
  e.eval_w = reinterpret_cast<VexalEvalWFunc>(GetProcAddress(module, "VexalEvalW"));
  e.eval_a = reinterpret_cast<NarrowEval>(GetProcAddress(module, "VexalEvalA"));
  e.eval = reinterpret_cast<NarrowEval>(GetProcAddress(module, "VexalEval"));
  e.eval_ex_w = reinterpret_cast<VexalEvalExWFunc>(GetProcAddress(module, "VexalEvalExW"));
  e.error_text_w = reinterpret_cast<VexalErrorTextWFunc>(GetProcAddress(module, "VexalErrorTextW"));
#else
  // RTLD_NOW resolves the library's own undefined symbols here, so a missing dependency stops the
  // run at load time and not in the middle of a test.
  void* module = dlopen(VEXAL_LIBRARY_PATH, RTLD_NOW);
  if (module == nullptr) {
    std::fprintf(stderr, "%s\n", dlerror());
    std::abort();
  }
  e.eval_w = reinterpret_cast<VexalEvalWFunc>(dlsym(module, "VexalEvalW"));
  e.eval_a = reinterpret_cast<NarrowEval>(dlsym(module, "VexalEvalA"));
  e.eval = reinterpret_cast<NarrowEval>(dlsym(module, "VexalEval"));
  e.eval_ex_w = reinterpret_cast<VexalEvalExWFunc>(dlsym(module, "VexalEvalExW"));
  e.error_text_w = reinterpret_cast<VexalErrorTextWFunc>(dlsym(module, "VexalErrorTextW"));
#endif
  // The module handle is dropped without being closed, which keeps the library mapped and the
  // pointers valid until the process ends.
  return e;
}

}  // namespace

const EngineExports& Engine() {
  static const EngineExports exports = Load();
  return exports;
}

double EvalW(const std::string& utf8, double error_value) {
  std::u16string text = nomiku::FromUtf8(utf8);
  return Engine().eval_w(reinterpret_cast<const VexalWideChar*>(text.c_str()), error_value);
}

double EvalExW(const std::string& utf8, double error_value, unsigned flags,
               VexalDiagnostic* diagnostic) {
  std::u16string text = nomiku::FromUtf8(utf8);
  return Engine().eval_ex_w(reinterpret_cast<const VexalWideChar*>(text.c_str()), error_value,
                            flags, diagnostic);
}

}  // namespace vexal_test
