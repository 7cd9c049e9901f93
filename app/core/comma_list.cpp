/*
 * Turns a stored line into fields and back. The splitter walks the text once with a single index,
 * and a pass of its main loop takes one field, the blanks after it and at most one comma. The
 * joiner quotes what the splitter would otherwise cut, skip or unquote, so their rules must change
 * together.
 */
#include "app/core/comma_list.h"

#include <algorithm>

namespace nomiku {

namespace {

// Zero is left out: SplitCommaList cuts the text at a NUL first, as its loop could neither skip
// nor consume one and would stop advancing.
bool IsSkippable(char16_t c) { return c >= 1 && c <= 32; }

bool NeedsQuotes(std::u16string_view field) {
  return field.empty() || field.front() == u'"' ||
         std::any_of(field.begin(), field.end(), [](char16_t c) { return c == u',' || c <= 32; });
}

}  // namespace

std::vector<std::u16string> SplitCommaList(std::u16string_view text) {
  // A NUL ends the list, as it ends the text of the stored form.
  text = text.substr(0, text.find(u'\0'));
  std::vector<std::u16string> fields;
  size_t i = 0;
  const size_t n = text.size();
  while (i < n && IsSkippable(text[i])) ++i;
  while (i < n) {
    std::u16string field;
    if (text[i] == u'"') {
      ++i;
      while (i < n) {
        if (text[i] == u'"') {
          if (i + 1 < n && text[i + 1] == u'"') {
            field.push_back(u'"');
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        field.push_back(text[i++]);
      }
    } else {
      const size_t start = i;
      while (i < n && text[i] > 32 && text[i] != u',') ++i;
      // The field is empty when a comma stands here: ",a" gives "" and "a".
      field.assign(text.substr(start, i - start));
    }
    fields.push_back(std::move(field));
    while (i < n && IsSkippable(text[i])) ++i;
    if (i < n && text[i] == u',') {
      // The loop ends after this comma, so the empty last field of "a," is added here.
      if (i + 1 == n) fields.emplace_back();
      ++i;
      while (i < n && IsSkippable(text[i])) ++i;
    }
  }
  return fields;
}

std::u16string JoinCommaList(const std::vector<std::u16string>& fields) {
  std::u16string out;
  for (size_t f = 0; f < fields.size(); ++f) {
    if (f > 0) out.push_back(u',');
    const std::u16string& field = fields[f];
    if (!NeedsQuotes(field)) {
      out += field;
      continue;
    }
    out.push_back(u'"');
    for (char16_t c : field) {
      if (c == u'"') out.push_back(u'"');
      out.push_back(c);
    }
    out.push_back(u'"');
  }
  return out;
}

}  // namespace nomiku
