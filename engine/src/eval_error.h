// The engine's single failure path.
#ifndef VEXAL_ENGINE_EVAL_ERROR_H_
#define VEXAL_ENGINE_EVAL_ERROR_H_

#include <cstddef>
#include <cstdint>

#include "vexal.h"

namespace vexal {

// Thrown by RaiseEvalError and caught only at the exported entry points. `code` is one of the
// VEXAL_ERROR_ kinds. Where the failure stands is known to the reader that finds it (a
// position and length in the text) or, for a failure of the fold, from the token that failed
// (rows of the diagnosis's spans: the failure reaches from the start of the first to the end of
// the last, 0 for none; or, for a nesting failure, the opener of the call at row `span`);
// VexalEvalW looks at none of it.
struct EvalError {
  int code;
  int32_t position = -1;
  int32_t length = 0;
  int32_t span = 0;
  int32_t span_end = 0;
  bool at_opener = false;
};

// Ends the current evaluation; the entry point then returns the caller's error value.
[[noreturn]] inline void RaiseEvalError(int code) { throw EvalError{code}; }
// The same, with where the failure stands.
[[noreturn]] inline void RaiseEvalErrorAt(int code, size_t position, size_t length) {
  throw EvalError{code, static_cast<int32_t>(position), static_cast<int32_t>(length)};
}

// Deepest nesting of brackets, bars, function arguments, postfix wrappers and power chains
// that an expression may have. Deeper texts fail instead of exhausting the stack.
inline constexpr int kMaxNesting = 200;

// The nesting of one stage of an evaluation: the current depth, and the deepest reached so far.
// A list that is read and folded ahead of its place records how deep its own stages went, so
// that the nesting of the place it takes later still counts in full (see ReachNesting).
struct Nesting {
  int depth = 0;
  int peak = 0;
};

// Counts nesting on entry to a recursive routine and fails beyond kMaxNesting.
class NestingGuard {
 public:
  explicit NestingGuard(int& depth) : depth_(depth) {
    if (++depth_ > kMaxNesting) {
      --depth_;
      RaiseEvalError(VEXAL_ERROR_TOO_DEEP);
    }
  }
  explicit NestingGuard(Nesting& nesting) : NestingGuard(nesting.depth) {
    if (nesting.depth > nesting.peak) nesting.peak = nesting.depth;
  }
  ~NestingGuard() { --depth_; }
  NestingGuard(const NestingGuard&) = delete;
  NestingGuard& operator=(const NestingGuard&) = delete;

 private:
  int& depth_;
};

// Counts a depth that a recursion would reach (a list folded earlier, at its later place):
// fails beyond kMaxNesting like the recursion itself.
inline void ReachNesting(Nesting& nesting, int depth) {
  if (depth > kMaxNesting) RaiseEvalError(VEXAL_ERROR_TOO_DEEP);
  if (depth > nesting.peak) nesting.peak = depth;
}

}  // namespace vexal

#endif  // VEXAL_ENGINE_EVAL_ERROR_H_
