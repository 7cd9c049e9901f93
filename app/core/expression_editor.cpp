/*
 * Applies the keypad's actions to a copy of the expression box's text, caret and selection.
 * Actions change the text through Replace, which records the one edit the window carries over to
 * the control; a second edit before the next SetState overwrites the first. Replace leaves the
 * selection alone, so each action sets it afterwards, keeping it within the text.
 */
#include "app/core/expression_editor.h"

#include <algorithm>

namespace nomiku {

namespace {

bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// The number of units of the character that starts at `position`.
size_t CharLengthAt(const std::u16string& text, size_t position) {
  // A length of 0 at the end is what stops MoveCaret there, however large its delta.
  if (position >= text.size()) return 0;
  const bool pair = IsHighSurrogate(text[position]) && position + 1 < text.size() &&
                    IsLowSurrogate(text[position + 1]);
  return pair ? 2 : 1;
}

// The number of units of the character that ends at `position`.
size_t CharLengthBefore(const std::u16string& text, size_t position) {
  if (position == 0) return 0;
  const bool pair =
      position >= 2 && IsLowSurrogate(text[position - 1]) && IsHighSurrogate(text[position - 2]);
  return pair ? 2 : 1;
}

}  // namespace

void ExpressionEditor::SetState(std::u16string text, size_t selection_start,
                                size_t selection_length) {
  text_ = std::move(text);
  last_edit_.reset();
  // The start is clamped first so that the unsigned subtraction below cannot wrap: for 5 units,
  // start 9 and length 2 become 5 and 0.
  selection_start_ = std::min(selection_start, text_.size());
  selection_length_ = std::min(selection_length, text_.size() - selection_start_);
}

void ExpressionEditor::InsertAtCaret(std::u16string_view text) {
  const size_t start = selection_start_;
  // Inserting nothing without a selection records no edit.
  if (selection_length_ > 0 || !text.empty()) Replace(start, selection_length_, text);
  const bool closes = !text.empty() && (text.back() == u')' || text.back() == u'|');
  selection_start_ = start + text.size() - (closes ? 1 : 0);
  selection_length_ = 0;
}

void ExpressionEditor::MoveCaret(int delta) {
  size_t position = selection_start_;
  // In "abcd" with "bc" selected, a delta of 2 goes to 3, the selection's end, and then one
  // character on to 4. A delta of 0 just drops the selection, leaving the caret at its start.
  if (selection_length_ > 0 && delta != 0) {
    // Collapsing the selection is the first step of the move.
    if (delta > 0) {
      position += selection_length_;
      --delta;
    } else {
      ++delta;
    }
  }
  for (; delta > 0; --delta) position += CharLengthAt(text_, position);
  for (; delta < 0; ++delta) position -= CharLengthBefore(text_, position);
  selection_start_ = position;
  selection_length_ = 0;
}

void ExpressionEditor::DeleteForward() {
  const size_t length =
      selection_length_ > 0 ? selection_length_ : CharLengthAt(text_, selection_start_);
  if (length > 0) Replace(selection_start_, length, u"");
  selection_length_ = 0;
}

void ExpressionEditor::Clear() {
  if (!text_.empty()) Replace(0, text_.size(), u"");
  CaretToStart();
}

void ExpressionEditor::PickHistory(std::u16string_view entry) {
  // Picking the text already in the box records no edit and only moves the caret.
  if (text_ != entry) Replace(0, text_.size(), entry);
  CaretToStart();
}

void ExpressionEditor::CaretToStart() {
  selection_start_ = 0;
  selection_length_ = 0;
}

void ExpressionEditor::SelectAll() {
  selection_start_ = 0;
  selection_length_ = text_.size();
}

void ExpressionEditor::Replace(size_t start, size_t length, std::u16string_view replacement) {
  // `replacement` must not point into `text_`: it is read again for the record after the text has
  // changed.
  text_.replace(start, length, replacement);
  last_edit_ = TextEdit{start, length, std::u16string(replacement)};
}

}  // namespace nomiku
