// Evaluates one good and one failing text and names the built-in functions, through the
// installed headers and library.
#include <cstdio>

#include "vexal.h"
#include "vexal_names.h"

int main() {
  const double value = VexalEvalW(reinterpret_cast<const VexalWideChar*>(u"2^10"), -1.0);
  VexalDiagnostic diagnostic;
  VexalEvalExW(reinterpret_cast<const VexalWideChar*>(u"1+(2"), -1.0, 0, &diagnostic);
  std::printf("%g %d %d %d %zu\n", value, diagnostic.kind, diagnostic.position, diagnostic.length,
              vexal::kFunctionCount);
  return 0;
}
