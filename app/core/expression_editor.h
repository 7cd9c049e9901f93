// The editing state of the expression box and the keypad's editing actions.
#ifndef NOMIKU_APP_CORE_EXPRESSION_EDITOR_H_
#define NOMIKU_APP_CORE_EXPRESSION_EDITOR_H_

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace nomiku {

// Text, caret and selection, counted in UTF-16 units. The caret is the selection start. The
// window copies the edit control's state in with SetState before an action and afterwards
// applies last_edit() to the control as a replacement of a range (so that the box can undo it,
// as it undoes typing) and sets selection_start() and selection_length().
class ExpressionEditor {
 public:
  // One change of the text: `length` units from `start` replaced by `replacement`.
  struct TextEdit {
    size_t start = 0;
    size_t length = 0;
    std::u16string replacement;
  };

  const std::u16string& text() const { return text_; }
  size_t caret() const { return selection_start_; }
  size_t selection_start() const { return selection_start_; }
  size_t selection_length() const { return selection_length_; }

  // The text change of the last action since SetState, if it changed the text.
  const std::optional<TextEdit>& last_edit() const { return last_edit_; }

  // Takes over the control's state; positions beyond the text are clamped to its end.
  void SetState(std::u16string text, size_t selection_start, size_t selection_length);

  // Replaces the selection with `text`; the caret ends after it, or one unit before its end
  // when the text ends in ")" or "|" (so "sin()" leaves the caret between the parentheses).
  void InsertAtCaret(std::u16string_view text);
  // Moves the caret by `delta` characters within the text; a surrogate pair counts as one
  // character. A selection collapses at the side the caret moves to (its start for a move to
  // the left, its end for one to the right) and the rest of the move goes on from there.
  void MoveCaret(int delta);
  // Deletes the selection, or else the one character after the caret.
  void DeleteForward();
  // Empty text, caret at the start.
  void Clear();
  // A history entry was chosen: it becomes the whole text, caret at the start.
  void PickHistory(std::u16string_view entry);
  // No selection, caret at the start.
  void CaretToStart();
  // The whole text selected (after a successful calculation): typing or a key then starts a
  // new expression, while a move of the caret keeps the old one.
  void SelectAll();

 private:
  // Replaces a range and records it as the last edit.
  void Replace(size_t start, size_t length, std::u16string_view replacement);

  std::u16string text_;
  std::optional<TextEdit> last_edit_;
  size_t selection_start_ = 0;
  size_t selection_length_ = 0;
};

}  // namespace nomiku

#endif  // NOMIKU_APP_CORE_EXPRESSION_EDITOR_H_
