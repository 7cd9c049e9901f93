/*
 * Turns typed text into the text the expression library computes, in a chain of passes that
 * PrepareCalculation runs in a fixed order. Each pass builds a new MappedText whose units carry
 * the typed units they came from, so that a fault or a library position can be marked in the typed
 * text. Folding comes first because the later passes compare with ASCII characters; hexadecimal
 * groups are read before digit grouping, which would otherwise treat their blanks as its own. User
 * values go in last, so their "." is not taken for a separator. The first fault ends the chain.
 */
#include "app/core/expression_reading.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "app/core/calculation_text.h"
#include "app/core/input_fold.h"
#include "app/core/name_chars.h"
#include "app/core/number_text.h"
#include "app/core/user_value_name.h"
#include "common/settings/ignore_case.h"

namespace nomiku {

namespace {

constexpr char16_t kYenSign = 0x00A5;
constexpr char16_t kFullWidthYenSign = 0xFFE5;
constexpr char16_t kYen = 0x5186;  // 円
constexpr char16_t kWhiteTriangle = 0x25B3;
constexpr char16_t kBlackTriangle = 0x25B2;
constexpr char16_t kProlongedSoundMark = 0x30FC;  // ー
constexpr size_t kMaxHexDigits = 16;

// A text with, for each unit, the typed units it was read from.
struct MappedText {
  // Both members keep the same length: spans[i] belongs to text[i], so units are added only
  // through Append and CopyFrom.
  std::u16string text;
  std::vector<TypedSpan> spans;

  size_t size() const { return text.size(); }
  // Past the end this gives NUL, which is no digit, letter or blank, so lookahead and scanning
  // loops need no bounds check.
  char16_t at(size_t i) const { return i < text.size() ? text[i] : u'\0'; }
  void Append(char16_t c, TypedSpan span) {
    text.push_back(c);
    spans.push_back(span);
  }
  void Append(std::u16string_view part, TypedSpan span) {
    for (char16_t c : part) Append(c, span);
  }
  void CopyFrom(const MappedText& from, size_t i) { Append(from.text[i], from.spans[i]); }
  // The typed units of units [begin, end).
  TypedSpan SpanOf(size_t begin, size_t end) const {
    TypedSpan span = spans[begin];
    for (size_t i = begin; i < end; ++i) span.end = std::max(span.end, spans[i].end);
    return span;
  }
};

bool IsYenSign(char16_t c) { return c == kYenSign || c == kFullWidthYenSign || c == u'\\'; }

bool IsHexDigit(char16_t c) {
  return IsAsciiDigit(c) || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f');
}

int HexValue(char16_t c) {
  if (IsAsciiDigit(c)) return c - u'0';
  if (c >= u'a') return c - u'a' + 10;
  return c - u'A' + 10;
}

bool IsDelimiter(char16_t c) { return kNameDelimiters.find(c) != std::u16string_view::npos; }

// Folds the typed text unit by unit ("ー" by its neighbours).
MappedText Fold(std::u16string_view typed) {
  MappedText out;
  for (size_t i = 0; i < typed.size(); ++i) {
    char16_t c = FoldInputChar(typed[i]);
    if (typed[i] == kProlongedSoundMark) {
      // Both neighbours are folded before the test, so full-width digits count too. "ー5" becomes
      // "-5", but "データー5" keeps the mark, because it follows a letter and belongs to the name.
      const bool before_digit = i + 1 < typed.size() && IsAsciiDigit(FoldInputChar(typed[i + 1]));
      const bool after_letter = i > 0 && IsNameLetter(FoldInputChar(typed[i - 1]));
      if (before_digit && !after_letter) c = u'-';
    }
    out.Append(c, TypedSpan{i, i + 1});
  }
  return out;
}

// "¥" before a number and "円" after one go; "△" and "▲" before one are a minus sign.
MappedText ReadCurrencyForms(const MappedText& in) {
  MappedText out;
  for (size_t i = 0; i < in.size(); ++i) {
    const char16_t c = in.text[i];
    if (IsYenSign(c) && IsAsciiDigit(in.at(i + 1))) continue;
    if (c == kYen && !out.text.empty() && IsAsciiDigit(out.text.back())) continue;
    // Looking two units ahead covers "△¥100": the triangle gives "-" here, the next round drops
    // "¥", and the result is "-100".
    if ((c == kWhiteTriangle || c == kBlackTriangle) &&
        (IsAsciiDigit(in.at(i + 1)) || (IsYenSign(in.at(i + 1)) && IsAsciiDigit(in.at(i + 2))))) {
      out.Append(u'-', in.spans[i]);
      continue;
    }
    out.CopyFrom(in, i);
  }
  return out;
}

// The answer box's hexadecimal texts become the numbers they show.
std::optional<ReadingFault> ReadHexAnswers(const MappedText& in, MappedText& out) {
  for (size_t i = 0; i < in.size(); ++i) {
    const bool starts = in.text[i] == u'0' && in.at(i + 1) == u'x' && IsHexDigit(in.at(i + 2)) &&
                        (i == 0 || !(IsNameChar(in.text[i - 1]) || in.text[i - 1] == u'.'));
    if (!starts) {
      out.CopyFrom(in, i);
      continue;
    }
    std::u16string digits;
    size_t j = i + 2;
    while (IsHexDigit(in.at(j))) digits.push_back(in.text[j++]);
    // Further groups of four after blanks, as the answer box writes them.
    while (digits.size() % 4 == 0 && digits.size() < kMaxHexDigits && in.at(j) == u' ') {
      size_t k = j;
      while (in.at(k) == u' ') ++k;
      size_t end = k;
      while (IsHexDigit(in.at(end))) ++end;
      if (end - k != 4 || IsNameChar(in.at(end))) break;
      digits.append(in.text, k, 4);
      j = end;
    }
    // The first run of digits is unbounded, so the limit is checked here, before the shifts below
    // could lose upper bits. The fault's span takes in the rest of the word.
    if (IsNameChar(in.at(j)) || in.at(j) == u'.' || digits.size() > kMaxHexDigits) {
      size_t end = j;
      while (IsNameChar(in.at(end))) ++end;
      return ReadingFault{u"16進数は 0x と16桁までの16進数字 (4桁ごとに空白) で書きます",
                          in.SpanOf(i, end)};
    }
    std::uint64_t bits = 0;
    // Each digit adds four bits, so 16 fill the word exactly. The signed cast then reads sixteen F
    // digits as -1; integers beyond 2^53 may be rounded by the conversion to double.
    for (char16_t d : digits) bits = bits << 4 | static_cast<std::uint64_t>(HexValue(d));
    const auto value = static_cast<double>(static_cast<std::int64_t>(bits));
    std::u16string number = FormatShortest(value);
    // A negative number in brackets, so that its sign is never read as a subtraction.
    if (value < 0) number = u"(" + number + u")";
    out.Append(number, in.SpanOf(i, j));
    i = j - 1;
  }
  return std::nullopt;
}

// Digit grouping and the decimal separator.
class NumberReader {
 public:
  // The separators are folded like the text, so a locale that groups with U+00A0 or U+202F gets a
  // blank here and follows the rules for blanks. `in` must outlive the reader.
  NumberReader(const MappedText& in, char16_t decimal, char16_t thousands)
      : in_(in), decimal_(FoldInputChar(decimal)), thousands_(FoldInputChar(thousands)) {}

  std::optional<ReadingFault> Read(MappedText& out) {
    size_t i = 0;
    while (i < in_.size()) {
      const char16_t c = in_.text[i];
      // Digits inside a name are copied with it and take no part in grouping. The "E18" of
      // "1.5E18" passes here too, as ReadNumber stops before the "E".
      if (IsNameLetter(c) || c == u'_') {
        // A name, with its digits, as it is.
        while (i < in_.size() && IsNameChar(in_.text[i])) out.CopyFrom(in_, i++);
      } else if (IsAsciiDigit(c)) {
        if (std::optional<ReadingFault> fault = ReadNumber(i, out)) return fault;
      } else if (c == thousands_ && c != u' ') {
        return SeparatorFault(i);
      } else if (c == decimal_) {
        out.Append(u'.', in_.spans[i++]);
      } else {
        out.CopyFrom(in_, i++);
      }
    }
    return std::nullopt;
  }

 private:
  enum class Mark { kNone, kSeparator, kBlanks };

  ReadingFault SeparatorFault(size_t i) const {
    const std::u16string mark(1, in_.text[i]);
    return ReadingFault{u"桁区切り「" + mark + u"」は 1,234 のように3桁ごとにだけ使えます",
                        in_.spans[i]};
  }

  size_t DigitsEnd(size_t i) const {
    while (IsAsciiDigit(in_.at(i))) ++i;
    return i;
  }

  // Reads the number whose first digit is at `i`; `i` ends after its fraction.
  std::optional<ReadingFault> ReadNumber(size_t& i, MappedText& out) {
    struct Range {
      size_t begin, end;
    };
    // marks[k] stands between groups[k] and groups[k + 1], so there is one mark fewer than groups.
    std::vector<Range> groups{{i, DigitsEnd(i)}};
    std::vector<Range> marks;
    Mark kind = Mark::kNone;
    size_t j = groups.back().end;
    // When a mark is not accepted, j stays before it and Read goes on from there: with "," as the
    // separator, "1,234 567" ends after 1234, and the blank and 567 follow as separate text.
    for (;;) {
      Mark mark = Mark::kNone;
      size_t after = j;
      if (in_.at(j) == thousands_ && thousands_ != u' ') {
        mark = Mark::kSeparator;
        after = j + 1;
      } else if (in_.at(j) == u' ') {
        mark = Mark::kBlanks;
        while (in_.at(after) == u' ') ++after;
      }
      // One kind of mark in one number, and a digit right after it.
      if (mark == Mark::kNone || (kind != Mark::kNone && mark != kind) ||
          !IsAsciiDigit(in_.at(after)))
        break;
      kind = mark;
      marks.push_back({j, after});
      groups.push_back({after, DigitsEnd(after)});
      j = groups.back().end;
    }
    // The first mark that does not stand before a group of three, if any.
    std::optional<size_t> misplaced;
    if (!marks.empty()) {
      // A first group of four or more digits makes the first mark wrong. Otherwise the first bad
      // later group decides: in "12,345,67" that is g = 2, so marks[1] is reported.
      if (groups[0].end - groups[0].begin > 3) misplaced = 0;
      for (size_t g = 1; !misplaced && g < groups.size(); ++g) {
        if (groups[g].end - groups[g].begin != 3) misplaced = g - 1;
      }
    }
    if (misplaced && kind == Mark::kSeparator) return SeparatorFault(marks[*misplaced].begin);
    // A misplaced separator has already returned a fault, so only blanks can be misplaced here: "1
    // 234" gives "1234", while "12 34" is copied unchanged.
    for (size_t k = i; k < j; ++k) {
      // Well-formed grouping goes; misplaced blanks stay for the library to refuse.
      if (!IsAsciiDigit(in_.text[k]) && !misplaced) continue;
      out.CopyFrom(in_, k);
    }
    if (in_.at(j) == decimal_) {
      out.Append(u'.', in_.spans[j++]);
      for (const size_t end = DigitsEnd(j); j < end; ++j) out.CopyFrom(in_, j);
    }
    i = j;
    return std::nullopt;
  }

  const MappedText& in_;
  const char16_t decimal_;
  const char16_t thousands_;
};

// Finds the usable entry named `word` (folded) without regard to case.
const UserValue* FindEntry(const UserValueList& list, std::u16string_view word) {
  for (const UserValue& entry : list.entries()) {
    // The entry's name is folded so that it compares with `word` in the same form; the first
    // usable match wins.
    const std::u16string name = FoldInputText(UserValueName(entry.text));
    if (IsUsableUserValueName(name) && EqualsIgnoringCase(name, word)) return &entry;
  }
  return nullptr;
}

std::optional<ReadingFault> SubstituteUserValues(const MappedText& in, const UserValueList& list,
                                                 PreparedCalculation& out) {
  MappedText result;
  size_t i = 0;
  while (i < in.size()) {
    const bool left_delimited = i == 0 || IsDelimiter(in.text[i - 1]);
    if (!left_delimited || IsDelimiter(in.text[i])) {
      result.CopyFrom(in, i++);
      continue;
    }
    size_t end = i;
    while (end < in.size() && !IsDelimiter(in.text[end])) ++end;
    const UserValue* entry = FindEntry(list, std::u16string_view(in.text).substr(i, end - i));
    if (!entry) {
      while (i < end) result.CopyFrom(in, i++);
      continue;
    }
    const std::u16string name = UserValueName(entry->text);
    const TypedSpan span = in.SpanOf(i, end);
    // NaN and the infinities have no digits to insert: FormatShortest would give "NAN" or "INF",
    // which are words, not numbers.
    if (!std::isfinite(entry->value)) {
      return ReadingFault{u"ユーザ定義定数 " + name + u" の値 " + FormatGeneral(entry->value) +
                              u" は計算に使えません",
                          span};
    }
    const std::u16string value = FormatShortest(entry->value);
    // The range is taken before the append and counts both brackets: with two units already
    // written and the value "0.5", it is [2, 7). The brackets keep a negative value one operand.
    out.substitutions.push_back(
        Substitution{result.size(), result.size() + value.size() + 2, name, value});
    result.Append(u"(" + value + u")", span);
    i = end;
  }
  // Reached only without a fault, so a refused text leaves engine_text and spans empty, though
  // substitutions may already hold earlier entries.
  out.engine_text = std::move(result.text);
  out.spans = std::move(result.spans);
  return std::nullopt;
}

// The name before the first "=" (trimmed of characters below code 33) and its place, and the
// expression after it; without "=", no name and the whole text.
MappedText SplitAssignment(const MappedText& folded, PreparedCalculation& prepared) {
  const size_t equals = folded.text.find(u'=');
  if (equals == std::u16string::npos) return folded;
  size_t begin = 0;
  size_t end = equals;
  while (begin < end && folded.text[begin] < 33) ++begin;
  while (end > begin && folded.text[end - 1] < 33) --end;
  prepared.name = folded.text.substr(begin, end - begin);
  // An empty name gets an empty span at the "=". PrepareCalculation skips the name check for it,
  // so "=1+2" is read like "1+2".
  prepared.name_span = begin < end ? folded.SpanOf(begin, end) : TypedSpan{equals, equals};
  MappedText expression;
  // The copied spans still count from the start of the typed text: the 5 in "a=5" keeps [2, 3).
  for (size_t i = equals + 1; i < folded.size(); ++i) expression.CopyFrom(folded, i);
  return expression;
}

// Digit grouping and the decimal separator (NumberReader).
std::optional<ReadingFault> RemoveGrouping(const MappedText& in, char16_t decimal_separator,
                                           char16_t thousands_separator, MappedText& out) {
  return NumberReader(in, decimal_separator, thousands_separator).Read(out);
}

}  // namespace

TypedSpan PreparedCalculation::TypedSpanOf(int position, int length, size_t typed_size) const {
  if (position < 0 || static_cast<size_t>(position) >= spans.size()) {
    return TypedSpan{typed_size, typed_size};
  }
  const size_t begin = static_cast<size_t>(position);
  // A length below one counts as one, and a range past the end is cut. One unit inside an inserted
  // value already gives the whole typed name.
  const size_t end = std::min(spans.size(), begin + static_cast<size_t>(std::max(length, 1)));
  TypedSpan span = spans[begin];
  for (size_t i = begin; i < end; ++i) span.end = std::max(span.end, spans[i].end);
  return span;
}

const Substitution* PreparedCalculation::SubstitutionAt(int position) const {
  for (const Substitution& s : substitutions) {
    // The sign is tested before the casts, since a negative position would turn into a huge
    // size_t.
    if (position >= 0 && static_cast<size_t>(position) >= s.engine_begin &&
        static_cast<size_t>(position) < s.engine_end)
      return &s;
  }
  return nullptr;
}

PreparedCalculation PrepareCalculation(std::u16string_view typed, const UserValueList& list,
                                       char16_t decimal_separator, char16_t thousands_separator) {
  PreparedCalculation prepared;
  // Folding goes before the split so that a full-width "＝" also assigns.
  const MappedText expression = SplitAssignment(Fold(typed), prepared);
  if (!prepared.name.empty()) {
    if (std::optional<std::u16string> reason = UserValueNameFault(prepared.name)) {
      prepared.fault = ReadingFault{*reason, prepared.name_span};
      return prepared;
    }
  }
  MappedText hex_read;
  if ((prepared.fault = ReadHexAnswers(ReadCurrencyForms(expression), hex_read))) return prepared;
  MappedText grouping_removed;
  prepared.fault =
      RemoveGrouping(hex_read, decimal_separator, thousands_separator, grouping_removed);
  if (prepared.fault) return prepared;
  prepared.fault = SubstituteUserValues(grouping_removed, list, prepared);
  return prepared;
}

}  // namespace nomiku
