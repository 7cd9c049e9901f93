/* The C interface of an installed Vexal, found through pkg-config. */
#include <stdio.h>
#include <uchar.h>

#include "vexal.h"

int main(void) {
  VexalDiagnostic diagnostic;
  const double value = VexalEvalExW(u"sqrt(-1)", -1.0, VEXAL_STRICT, &diagnostic);
  printf("%g %d %d %d\n", value, diagnostic.kind, diagnostic.position, diagnostic.length);
  return 0;
}
