/* A library named like the expression library but without its export. */
__declspec(dllexport) double __stdcall SomethingElse(double value) { return value; }
