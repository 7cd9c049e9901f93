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

// Flags of VexalEvalExW.
#define VEXAL_STRICT 1u   // nothing is skipped or guessed: see docs/vexal.md
#define VEXAL_DEGREES 2u  // sin, cos, tan take degrees; asin, acos, atan give degrees

// Kinds of failure (stable numbers).
#define VEXAL_OK 0
#define VEXAL_ERROR_EMPTY 1  // no token
#define VEXAL_ERROR_UNEXPECTED_CHARACTER 2
#define VEXAL_ERROR_UNKNOWN_NAME 3
#define VEXAL_ERROR_MISSING_OPERAND 4
#define VEXAL_ERROR_ADJACENT_NUMBERS 5  // strict: two numbers with only blanks between
#define VEXAL_ERROR_UNCLOSED 6          // an opening bracket or bar without its partner
#define VEXAL_ERROR_UNOPENED 7          // a closing bracket without an opening one
#define VEXAL_ERROR_MISSING_ARGUMENT 8
#define VEXAL_ERROR_DIVISION_BY_ZERO 9
#define VEXAL_ERROR_DOMAIN 10
#define VEXAL_ERROR_OVERFLOW 11
#define VEXAL_ERROR_TOO_DEEP 12
#define VEXAL_ERROR_MALFORMED_NUMBER 13
#define VEXAL_ERROR_NO_STORAGE 14
#define VEXAL_ERROR_BAD_CALL 15  // unknown flags or a null text

// Evaluates like VexalEvalW (bit for bit the same values with flags 0) and, when `diagnostic`
// is not null, fills it in. Safe to call from several threads at once.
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
