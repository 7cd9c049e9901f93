// The editing state of the expression box and the keypad's editing actions.
#ifndef NOMIKU_APP_CORE_EXPRESSION_EDITOR_H_
#define NOMIKU_APP_CORE_EXPRESSION_EDITOR_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace nomiku {

// Text, caret and selection, counted in UTF-16 units. The caret is the selection start. The
// window copies the edit control's state in with SetState before an action and copies text(),
// selection_start() and selection_length() back after it.
class ExpressionEditor {
 public:
  const std::u16string& text() const { return text_; }
  size_t caret() const { return selection_start_; }
  size_t selection_start() const { return selection_start_; }
  size_t selection_length() const { return selection_length_; }

  // Takes over the control's state; positions beyond the text are clamped to its end.
  void SetState(std::u16string text, size_t selection_start, size_t selection_length);

  // Replaces the selection with `text`; the caret ends after it, or one unit before its end
  // when the text ends in ")" or "|" (so "sin()" leaves the caret between the parentheses).
  void InsertAtCaret(std::u16string_view text);
  // Moves the caret by `delta` characters within the text; a selection collapses. A surrogate
  // pair counts as one character.
  void MoveCaret(int delta);
  // Deletes the selection, or else the one character after the caret.
  void DeleteForward();
  // Empty text, caret at the start.
  void Clear();
  // A history entry was chosen: it becomes the whole text, caret at the start.
  void PickHistory(std::u16string_view entry);
  // No selection, caret at the start (after a successful calculation).
  void CaretToStart();

 private:
  std::u16string text_;
  size_t selection_start_ = 0;
  size_t selection_length_ = 0;
};

}  // namespace nomiku

#endif  // NOMIKU_APP_CORE_EXPRESSION_EDITOR_H_
