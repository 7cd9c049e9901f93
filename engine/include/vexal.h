// Public interface of the Vexal expression library.
//
// Each call evaluates one expression text completely and independently. On any failure the
// caller's errorValue comes back unchanged. VexalEvalExW also reports what failed and where.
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

// What VexalEvalExW reports about one evaluation.
typedef struct VexalDiagnostic {
  int kind;      // 0 when the evaluation succeeded, else one of the VEXAL_ERROR_ kinds below
  int position;  // index in UTF-16 code units of the first unit of the fault, -1 when none
  int length;    // code units that the fault covers (at least 1 when position >= 0)
} VexalDiagnostic;

// Flags of VexalEvalExW (docs/vexal.md describes them). Any other bit fails as
// VEXAL_ERROR_BAD_CALL.
#define VEXAL_STRICT 1u   // nothing is skipped or guessed
#define VEXAL_DEGREES 2u  // sin, cos, tan take degrees; asin, acos, atan give degrees

// Kinds of failure (stable numbers), with the place VexalDiagnostic gives for each.
#define VEXAL_OK 0
#define VEXAL_ERROR_EMPTY 1                 // no token (none), or empty brackets (the brackets)
#define VEXAL_ERROR_UNEXPECTED_CHARACTER 2  // a character that cannot be read there (it)
#define VEXAL_ERROR_UNKNOWN_NAME 3          // letters that name nothing (the whole name)
#define VEXAL_ERROR_MISSING_OPERAND 4       // an operator or sign without its operand (it)
#define VEXAL_ERROR_ADJACENT_NUMBERS 5      // strict: two numbers with only blanks between (these)
#define VEXAL_ERROR_UNCLOSED 6              // a bracket or bar without its partner (the opener)
#define VEXAL_ERROR_UNOPENED 7              // a closing bracket without an opening one (it)
#define VEXAL_ERROR_MISSING_ARGUMENT 8      // a function without argument (the name, "()")
#define VEXAL_ERROR_DIVISION_BY_ZERO 9      // (the divisor)
#define VEXAL_ERROR_DOMAIN 10               // outside a function's or the power's domain (the call)
#define VEXAL_ERROR_OVERFLOW 11             // beyond the double range (the operation, or all)
#define VEXAL_ERROR_TOO_DEEP 12             // nesting beyond the bound (the first opener beyond)
#define VEXAL_ERROR_MALFORMED_NUMBER 13     // (the number)
#define VEXAL_ERROR_NO_STORAGE 14           // storage could not be obtained (none)
#define VEXAL_ERROR_BAD_CALL 15             // unknown flags or a null text (none)

// Evaluates like VexalEvalW (with flags 0 the same texts succeed, bit for bit, and the same
// fail) and, when `diagnostic` is not null, fills it in: kind 0, position -1 and length 0 on
// success. A failing text takes a second, diagnosing reading. Every entry point of the library
// may run in several threads at once; each uses the calling thread's floating-point setting.
VEXAL_API double VEXAL_CALL VexalEvalExW(const VexalWideChar* text, double errorValue,
                                         unsigned flags, VexalDiagnostic* diagnostic);
// A short sentence for a kind: Japanese for languageId 0x11 (LANG_JAPANESE), English otherwise.
// The text is static; it is never freed.
VEXAL_API const VexalWideChar* VEXAL_CALL VexalErrorTextW(int kind, int languageId);

typedef double(VEXAL_CALL* VexalEvalExWFunc)(const VexalWideChar* text, double errorValue,
                                             unsigned flags, VexalDiagnostic* diagnostic);
typedef const VexalWideChar*(VEXAL_CALL* VexalErrorTextWFunc)(int kind, int languageId);

#ifdef __cplusplus
}
#endif

#endif  // VEXAL_VEXAL_H_
