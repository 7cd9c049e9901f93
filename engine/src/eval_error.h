// The engine's single failure path.
#ifndef VEXAL_ENGINE_EVAL_ERROR_H_
#define VEXAL_ENGINE_EVAL_ERROR_H_

namespace vexal {

// Thrown by RaiseEvalError and caught only at the exported entry points.
struct EvalError {
  int code;
};

// Ends the current evaluation; the entry point then returns the caller's error value.
[[noreturn]] inline void RaiseEvalError(int code) { throw EvalError{code}; }

// Deepest nesting of brackets, bars, function arguments, postfix wrappers and power chains
// that an expression may have. Deeper texts fail instead of exhausting the stack.
inline constexpr int kMaxNesting = 200;

// Counts nesting on entry to a recursive routine and fails beyond kMaxNesting.
class NestingGuard {
 public:
  explicit NestingGuard(int& depth) : depth_(depth) {
    if (++depth_ > kMaxNesting) {
      --depth_;
      RaiseEvalError(1);
    }
  }
  ~NestingGuard() { --depth_; }
  NestingGuard(const NestingGuard&) = delete;
  NestingGuard& operator=(const NestingGuard&) = delete;

 private:
  int& depth_;
};

}  // namespace vexal

#endif  // VEXAL_ENGINE_EVAL_ERROR_H_
