// Public interface of the Vexal expression library.
//
// Each call evaluates one expression text completely and independently. On any failure the
// caller's errorValue comes back unchanged; nothing else about the failure is reported.
#ifndef VEXAL_VEXAL_H_
#define VEXAL_VEXAL_H_

#ifdef _WIN32
#define VEXAL_CALL __stdcall
#ifdef VEXAL_BUILDING
#define VEXAL_API __declspec(dllexport)
#else
#define VEXAL_API __declspec(dllimport)
#endif
// UTF-16 code unit of the wide entry point (wchar_t is 16 bits on Windows).
typedef wchar_t VexalWideChar;
#else
#define VEXAL_CALL
#define VEXAL_API __attribute__((visibility("default")))
typedef char16_t VexalWideChar;
#endif

#ifdef __cplusplus
extern "C" {
#endif

// Evaluates a NUL-terminated UTF-16 text.
VEXAL_API double VEXAL_CALL VexalEvalW(const VexalWideChar* text, double errorValue);
// Evaluates a NUL-terminated text in the system's ANSI code page (UTF-8 on Linux).
VEXAL_API double VEXAL_CALL VexalEvalA(const char* text, double errorValue);
// Same as VexalEvalA.
VEXAL_API double VEXAL_CALL VexalEval(const char* text, double errorValue);

// Signature of VexalEvalW, for callers that bind the library at run time.
typedef double(VEXAL_CALL* VexalEvalWFunc)(const VexalWideChar* text, double errorValue);

#ifdef __cplusplus
}
#endif

#endif  // VEXAL_VEXAL_H_
