/*
 * Drives an ExpressionEditor as a text box would and checks the text, the caret and the recorded
 * edit that come out. A scenario starts with EditorWith, which loads a text and a selection
 * through SetState; the actions after it build on each other's state, so their order matters.
 * ExpectState compares the result. last_edit() is checked as the way back to the control: one
 * replacement that turns the old text into the new one, or nothing when the text stayed the same.
 */
#include "app/core/expression_editor.h"

#include <gtest/gtest.h>

#include <string>

namespace nomiku {
namespace {

// The range is passed on unchecked, so that a test can hand in values beyond the text; a length of
// 0 is a bare caret at `start`.
ExpressionEditor EditorWith(std::u16string text, size_t start, size_t length = 0) {
  ExpressionEditor editor;
  editor.SetState(std::move(text), start, length);
  return editor;
}

// Also requires an empty selection, so a use after an edit or a move proves that the selection
// collapsed.
void ExpectState(const ExpressionEditor& editor, std::u16string_view text, size_t caret) {
  EXPECT_EQ(editor.text(), text);
  EXPECT_EQ(editor.caret(), caret);
  EXPECT_EQ(editor.selection_length(), 0u);
}

TEST(ExpressionEditorTest, InsertLeavesCaretInsideClosingPairs) {
  ExpressionEditor editor = EditorWith(u"2+", 2);
  // "sin()" is five units put in at 2; the caret stops one short of the end, at 6, so "pi" lands
  // between the brackets and moves it to 8.
  editor.InsertAtCaret(u"sin()");
  ExpectState(editor, u"2+sin()", 6);
  editor.InsertAtCaret(u"pi");
  ExpectState(editor, u"2+sin(pi)", 8);

  editor.Clear();
  editor.InsertAtCaret(u"||");
  editor.InsertAtCaret(u"x");
  ExpectState(editor, u"|x|", 2);

  editor.Clear();
  editor.InsertAtCaret(u"()");
  editor.InsertAtCaret(u"1+2");
  ExpectState(editor, u"(1+2)", 4);

  // Empty text must not step the caret back, though a ")" stands right after it.
  editor.InsertAtCaret(u"");
  ExpectState(editor, u"(1+2)", 4);
}

TEST(ExpressionEditorTest, InsertReplacesTheSelection) {
  ExpressionEditor editor = EditorWith(u"abcd", 0, 3);
  editor.InsertAtCaret(u"7");
  ExpectState(editor, u"7d", 1);
  // A name from the list replaces a selection and leaves the caret after it.
  editor = EditorWith(u"2*", 2);
  editor.InsertAtCaret(u"r");
  ExpectState(editor, u"2*r", 3);
}

TEST(ExpressionEditorTest, ArrowsStayWithinTheText) {
  ExpressionEditor editor = EditorWith(u"123", 0);
  editor.MoveCaret(-1);
  ExpectState(editor, u"123", 0);
  editor.MoveCaret(+1);
  ExpectState(editor, u"123", 1);
  editor = EditorWith(u"123", 3);
  editor.MoveCaret(+1);
  ExpectState(editor, u"123", 3);
  // A selection collapses at the side of the move; the rest of the move goes on from there.
  editor = EditorWith(u"12345", 1, 3);
  // The selection covers 1 to 4, so a single step only collapses it: to 4 rightwards, to 1
  // leftwards.
  editor.MoveCaret(+1);
  ExpectState(editor, u"12345", 4);
  editor = EditorWith(u"12345", 1, 3);
  editor.MoveCaret(-1);
  ExpectState(editor, u"12345", 1);
  editor = EditorWith(u"12345", 1, 3);
  // The first step ends the selection at 4, the second moves on to 5.
  editor.MoveCaret(+2);
  ExpectState(editor, u"12345", 5);
  // After a result the whole text is selected: the right arrow goes to its end.
  editor = EditorWith(u"12345", 0);
  editor.SelectAll();
  EXPECT_EQ(editor.selection_length(), 5u);
  editor.MoveCaret(+1);
  ExpectState(editor, u"12345", 5);
  // Selecting and moving leave the text alone, so no edit is recorded.
  EXPECT_FALSE(editor.last_edit().has_value());
}

TEST(ExpressionEditorTest, EveryTextChangeIsOneReplacementOfARange) {
  // The window applies these to the box as replacements it can undo.
  struct Case {
    const char* what;
    std::u16string text;
    size_t start;
    size_t length;
    void (*action)(ExpressionEditor&);
    // The expected range counts in the text before the action.
    size_t edit_start;
    size_t edit_length;
    std::u16string replacement;
  };
  const Case cases[] = {
      {"key", u"1+2", 3, 0, [](ExpressionEditor& e) { e.InsertAtCaret(u"sin()"); }, 3, 0, u"sin()"},
      {"key over a selection", u"200*1.08", 0, 8,
       [](ExpressionEditor& e) { e.InsertAtCaret(u"7"); }, 0, 8, u"7"},
      {"delete", u"123", 1, 0, [](ExpressionEditor& e) { e.DeleteForward(); }, 1, 1, u""},
      {"delete a selection", u"12345", 1, 3, [](ExpressionEditor& e) { e.DeleteForward(); }, 1, 3,
       u""},
      {"clear", u"1+2", 1, 0, [](ExpressionEditor& e) { e.Clear(); }, 0, 3, u""},
      {"history", u"1+2", 3, 0, [](ExpressionEditor& e) { e.PickHistory(u"x = 4"); }, 0, 3,
       u"x = 4"},
  };
  for (const Case& c : cases) {
    ExpressionEditor editor = EditorWith(c.text, c.start, c.length);
    c.action(editor);
    // Stops here when there is no edit, because the next line dereferences it.
    ASSERT_TRUE(editor.last_edit().has_value()) << c.what;
    const ExpressionEditor::TextEdit& edit = *editor.last_edit();
    EXPECT_EQ(edit.start, c.edit_start) << c.what;
    EXPECT_EQ(edit.length, c.edit_length) << c.what;
    EXPECT_EQ(edit.replacement, c.replacement) << c.what;
    // The edit applied to the old text gives the new one.
    EXPECT_EQ(std::u16string(c.text).replace(edit.start, edit.length, edit.replacement),
              editor.text())
        << c.what;
  }
  // Actions that change nothing record nothing.
  ExpressionEditor editor = EditorWith(u"123", 3);
  editor.DeleteForward();
  editor.InsertAtCaret(u"");
  EXPECT_FALSE(editor.last_edit().has_value());
  editor = EditorWith(u"", 0);
  editor.Clear();
  EXPECT_FALSE(editor.last_edit().has_value());
  editor = EditorWith(u"x", 0);
  // Picking the text already shown counts as no change.
  editor.PickHistory(u"x");
  EXPECT_FALSE(editor.last_edit().has_value());
}

TEST(ExpressionEditorTest, DeleteIsForwardAndTakesTheSelection) {
  ExpressionEditor editor = EditorWith(u"123", 3);
  editor.DeleteForward();
  ExpectState(editor, u"123", 3);
  editor = EditorWith(u"123", 2);
  editor.DeleteForward();
  ExpectState(editor, u"12", 2);
  editor = EditorWith(u"12345", 1, 3);
  editor.DeleteForward();
  ExpectState(editor, u"15", 1);
}

TEST(ExpressionEditorTest, SurrogatePairsAreNeverSplit) {
  // The pi fills units 1 and 2, so a step goes from 1 to 3 and one delete removes both.
  const std::u16string text = u"a\U0001D70Bb";  // a, mathematical pi (two units), b
  ExpressionEditor editor = EditorWith(text, 1);
  editor.MoveCaret(+1);
  ExpectState(editor, text, 3);
  editor.MoveCaret(-1);
  ExpectState(editor, text, 1);
  editor.DeleteForward();
  ExpectState(editor, u"ab", 1);
}

TEST(ExpressionEditorTest, ClearAndHistoryPickPutTheCaretAtTheStart) {
  ExpressionEditor editor = EditorWith(u"1+2", 2, 1);
  // The old selection is dropped, and unlike an insertion the caret does not go after the new
  // text.
  editor.PickHistory(u"x = 2+3");
  ExpectState(editor, u"x = 2+3", 0);
  editor.Clear();
  ExpectState(editor, u"", 0);
}

TEST(ExpressionEditorTest, StateFromTheControlIsClamped) {
  // The start is cut to 3, which leaves no room for a selection; from 1, two of the ten units
  // remain.
  ExpressionEditor editor = EditorWith(u"abc", 10, 10);
  ExpectState(editor, u"abc", 3);
  editor = EditorWith(u"abc", 1, 10);
  EXPECT_EQ(editor.selection_length(), 2u);
}

}  // namespace
}  // namespace nomiku
