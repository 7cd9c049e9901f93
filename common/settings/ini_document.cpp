#include "common/settings/ini_document.h"

#include <algorithm>
#include <unordered_set>

#include "common/settings/ignore_case.h"
#include "common/settings/platform_file.h"
#include "common/text/trim_text.h"
#include "common/text/wide_text.h"

namespace nomiku {

namespace {

bool IsByteEncoding(IniEncoding encoding) {
  return encoding == IniEncoding::kAnsi || encoding == IniEncoding::kUtf8Bom;
}

// Line breaks inside a key or value would split it into lines of their own.
std::u16string WithoutLineBreaks(std::u16string_view text) {
  std::u16string out(text);
  std::replace(out.begin(), out.end(), u'\r', u' ');
  std::replace(out.begin(), out.end(), u'\n', u' ');
  return out;
}

// Every ANSI code page and UTF-8 agree with ASCII on the units below 0x80: such a line needs no
// conversion by the system (the common case, and the one that keeps a large file fast).
bool IsAscii(std::string_view bytes) {
  return std::all_of(bytes.begin(), bytes.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}
bool IsAscii(std::u16string_view text) {
  return std::all_of(text.begin(), text.end(), [](char16_t c) { return c < 0x80; });
}

std::u16string DecodeBytes(std::string_view bytes, IniEncoding encoding) {
  if (IsAscii(bytes)) return std::u16string(bytes.begin(), bytes.end());
  return encoding == IniEncoding::kAnsi ? platform_file::DecodeAnsi(bytes) : FromUtf8(bytes);
}

// The line's bytes in a byte encoding, or nothing when the encoding cannot express it.
std::optional<std::string> EncodeBytes(std::u16string_view text, IniEncoding encoding) {
  if (IsAscii(text)) return std::string(text.begin(), text.end());
  if (encoding == IniEncoding::kAnsi) return platform_file::EncodeAnsi(text);
  std::string bytes = ToUtf8(text);
  if (FromUtf8(bytes) != text) return std::nullopt;  // an unpaired surrogate
  return bytes;
}

IniLine MakeLine(std::u16string text, std::optional<std::string> raw) {
  IniLine line;
  line.text = std::move(text);
  line.raw = std::move(raw);
  return line;
}

// Splits at CR LF, LF or CR; a final line without a break counts when it is not empty.
template <typename Unit, typename Split>
void ForEachLine(size_t count, Unit unit_at, Split emit) {
  size_t start = 0;
  size_t i = 0;
  while (i < count) {
    const auto u = unit_at(i);
    if (u == '\r' || u == '\n') {
      emit(start, i);
      // A CR LF pair ends one line, so "a\r\n\r\nb" gives "a", an empty line and "b".
      if (u == '\r' && i + 1 < count && unit_at(i + 1) == '\n') ++i;
      start = ++i;
    } else {
      ++i;
    }
  }
  if (start < count) emit(start, count);
}

std::vector<IniLine> SplitLines(std::string_view bytes, IniEncoding encoding) {
  std::vector<IniLine> lines;
  if (IsByteEncoding(encoding)) {
    ForEachLine(
        bytes.size(), [&](size_t i) { return bytes[i]; },
        [&](size_t begin, size_t end) {
          const std::string_view raw = bytes.substr(begin, end - begin);
          std::u16string text = DecodeBytes(raw, encoding);
          // Encoding the decoded text again shows whether decoding lost anything; the original
          // bytes are stored just for lines where the two differ.
          const std::optional<std::string> back = EncodeBytes(text, encoding);
          std::optional<std::string> keep;
          if (!back || *back != raw) keep = std::string(raw);
          lines.push_back(MakeLine(std::move(text), std::move(keep)));
        });
    return lines;
  }
  const bool big_endian = encoding == IniEncoding::kUtf16BeBom;
  // Two bytes make one unit, so an odd last byte is dropped: 7 bytes give 3 units.
  std::u16string units(bytes.size() / 2, u'\0');
  for (size_t i = 0; i < units.size(); ++i) {
    const auto first = static_cast<unsigned char>(bytes[2 * i]);
    const auto second = static_cast<unsigned char>(bytes[2 * i + 1]);
    units[i] = big_endian ? static_cast<char16_t>(first << 8 | second)
                          : static_cast<char16_t>(second << 8 | first);
  }
  ForEachLine(
      units.size(), [&](size_t i) { return units[i]; },
      [&](size_t begin, size_t end) {
        lines.push_back(MakeLine(units.substr(begin, end - begin), std::nullopt));
      });
  return lines;
}

void AppendUtf16(std::string& out, std::u16string_view text, bool big_endian) {
  for (char16_t c : text) {
    const char high = static_cast<char>(c >> 8);
    const char low = static_cast<char>(c & 0xFF);
    out.push_back(big_endian ? high : low);
    out.push_back(big_endian ? low : high);
  }
}

}  // namespace

IniDocument IniDocument::Parse(std::string_view bytes, IniEncoding* encoding) {
  IniEncoding found = IniEncoding::kAnsi;
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF") {
    found = IniEncoding::kUtf8Bom;
    bytes.remove_prefix(3);
  } else if (bytes.substr(0, 2) == "\xFF\xFE") {
    found = IniEncoding::kUtf16LeBom;
    bytes.remove_prefix(2);
  } else if (bytes.substr(0, 2) == "\xFE\xFF") {
    found = IniEncoding::kUtf16BeBom;
    bytes.remove_prefix(2);
  }
  if (encoding) *encoding = found;

  IniDocument document;
  document.sections_.emplace_back();  // the lines before the first header
  for (IniLine& line : SplitLines(bytes, found)) {
    const std::u16string_view trimmed = TrimControlChars(line.text);
    if (trimmed.size() >= 2 && trimmed.front() == u'[' && trimmed.back() == u']') {
      IniSection section;
      section.has_header = true;
      section.name = std::u16string(TrimControlChars(trimmed.substr(1, trimmed.size() - 2)));
      section.header = std::move(line);
      document.sections_.push_back(std::move(section));
      continue;
    }
    IniSection& current = document.sections_.back();
    const size_t equals = trimmed.find(u'=');
    if (current.has_header && equals != std::u16string_view::npos && trimmed.front() != u';') {
      const std::u16string_view key = TrimControlChars(trimmed.substr(0, equals));
      if (!key.empty()) {
        line.is_entry = true;
        line.key = std::u16string(key);
        line.value = std::u16string(TrimControlChars(trimmed.substr(equals + 1)));
      }
    }
    current.lines.push_back(std::move(line));
  }
  return document;
}

std::string IniDocument::Serialize(IniEncoding encoding) const {
  std::string out;
  switch (encoding) {
    case IniEncoding::kAnsi:
      break;
    case IniEncoding::kUtf8Bom:
      out = "\xEF\xBB\xBF";
      break;
    case IniEncoding::kUtf16LeBom:
      out = "\xFF\xFE";
      break;
    case IniEncoding::kUtf16BeBom:
      out = "\xFE\xFF";
      break;
  }
  auto emit = [&](const IniLine& line) {
    if (IsByteEncoding(encoding)) {
      if (line.raw) {
        out += *line.raw;
      } else if (IsAscii(line.text)) {
        out.append(line.text.begin(), line.text.end());
      } else {
        std::optional<std::string> bytes = EncodeBytes(line.text, encoding);
        out += bytes ? *bytes : ToUtf8(line.text);
      }
      out += "\r\n";
    } else {
      AppendUtf16(out, line.text, encoding == IniEncoding::kUtf16BeBom);
      AppendUtf16(out, u"\r\n", encoding == IniEncoding::kUtf16BeBom);
    }
  };
  for (const IniSection& section : sections_) {
    if (section.has_header) emit(section.header);
    for (const IniLine& line : section.lines) emit(line);
  }
  return out;
}

bool IniDocument::FitsAnsi() const {
  auto fits = [](const IniLine& line) {
    return line.raw || IsAscii(line.text) || EncodeBytes(line.text, IniEncoding::kAnsi).has_value();
  };
  for (const IniSection& section : sections_) {
    if (section.has_header && !fits(section.header)) return false;
    if (!std::all_of(section.lines.begin(), section.lines.end(), fits)) return false;
  }
  return true;
}

const std::u16string* IniDocument::Find(std::u16string_view section,
                                        std::u16string_view key) const {
  const IniLine* line = const_cast<IniDocument*>(this)->FindLine(section, key);
  return line ? &line->value : nullptr;
}

// Goes on to later sections of the same name when the first lacks the key, and returns the first
// match. The pointer leads into the line vectors, so inserting or erasing lines or sections can
// invalidate it.
IniLine* IniDocument::FindLine(std::u16string_view section, std::u16string_view key) {
  for (IniSection& s : sections_) {
    if (!s.has_header || !EqualsIgnoringCase(s.name, section)) continue;
    for (IniLine& line : s.lines) {
      if (line.is_entry && EqualsIgnoringCase(line.key, key)) return &line;
    }
  }
  return nullptr;
}

IniSection* IniDocument::AddSection(std::u16string_view name) {
  IniSection section;
  section.has_header = true;
  section.name = WithoutLineBreaks(name);
  section.header.text = u"[" + section.name + u"]";
  sections_.push_back(std::move(section));
  return &sections_.back();
}

bool IniDocument::IsSection(const IniSection& s, std::u16string_view name) const {
  return s.has_header && EqualsIgnoringCase(s.name, name);
}

const std::u16string* IniDocument::LastSectionName() const {
  return sections_.back().has_header ? &sections_.back().name : nullptr;
}

void IniDocument::ReplaceEntries(
    std::u16string_view section, const std::function<bool(std::u16string_view key)>& pick,
    const std::vector<std::pair<std::u16string, std::u16string>>& entries) {
  IniSection* target = nullptr;
  size_t insert_at = 0;
  bool found_place = false;
  for (IniSection& s : sections_) {
    if (!IsSection(s, section)) continue;
    const bool first = !target;
    if (first) target = &s;
    std::vector<IniLine> kept;
    kept.reserve(s.lines.size());
    for (IniLine& line : s.lines) {
      if (line.is_entry && pick(line.key)) {
        if (first && !found_place) {
          insert_at = kept.size();
          found_place = true;
        }
        continue;
      }
      kept.push_back(std::move(line));
    }
    s.lines = std::move(kept);
  }
  if (!target) target = AddSection(section);
  if (!found_place) {
    // After the section's last non-blank line, as Set puts a new key.
    insert_at = target->lines.size();
    while (insert_at > 0 && TrimControlChars(target->lines[insert_at - 1].text).empty() &&
           !target->lines[insert_at - 1].raw) {
      --insert_at;
    }
  }
  std::vector<IniLine> lines;
  lines.reserve(entries.size());
  for (const auto& [key, value] : entries) {
    IniLine line;
    line.is_entry = true;
    line.key = std::u16string(TrimControlChars(WithoutLineBreaks(key)));
    line.value = std::u16string(TrimControlChars(WithoutLineBreaks(value)));
    line.text = line.key + u"=" + line.value;
    lines.push_back(std::move(line));
  }
  target->lines.insert(target->lines.begin() + static_cast<std::ptrdiff_t>(insert_at),
                       std::make_move_iterator(lines.begin()),
                       std::make_move_iterator(lines.end()));
}

void IniDocument::Set(std::u16string_view section, std::u16string_view key,
                      std::u16string_view value) {
  const std::u16string clean_value(TrimControlChars(WithoutLineBreaks(value)));
  if (IniLine* line = FindLine(section, key)) {
    line->value = clean_value;
    line->text = line->key + u"=" + line->value;
    line->raw.reset();
    return;
  }
  IniSection* target = nullptr;
  for (IniSection& s : sections_) {
    if (s.has_header && EqualsIgnoringCase(s.name, section)) {
      target = &s;
      break;
    }
  }
  if (!target) target = AddSection(section);
  IniLine line;
  line.is_entry = true;
  line.key = std::u16string(TrimControlChars(WithoutLineBreaks(key)));
  line.value = clean_value;
  line.text = line.key + u"=" + line.value;
  // New keys go after the section's last non-blank line, so blank lines that separate it from
  // the next section stay at its end.
  auto insert_at = target->lines.end();
  while (insert_at != target->lines.begin() && TrimControlChars((insert_at - 1)->text).empty() &&
         !(insert_at - 1)->raw) {
    --insert_at;
  }
  target->lines.insert(insert_at, std::move(line));
}

bool IniDocument::HasSection(std::u16string_view section) const {
  return std::any_of(sections_.begin(), sections_.end(), [&](const IniSection& s) {
    return s.has_header && EqualsIgnoringCase(s.name, section);
  });
}

void IniDocument::EraseSection(std::u16string_view section) {
  // All sections of that name go; leaving a second one would let its values surface in Find.
  std::erase_if(sections_, [&](const IniSection& s) {
    return s.has_header && EqualsIgnoringCase(s.name, section);
  });
}

void IniDocument::EraseKey(std::u16string_view section, std::u16string_view key) {
  for (IniSection& s : sections_) {
    if (!s.has_header || !EqualsIgnoringCase(s.name, section)) continue;
    // Repeated keys go too, since Find would otherwise return the next one's value after the
    // deletion.
    std::erase_if(s.lines, [&](const IniLine& line) {
      return line.is_entry && EqualsIgnoringCase(line.key, key);
    });
  }
}

std::vector<std::pair<std::u16string, std::u16string>> IniDocument::Entries(
    std::u16string_view section) const {
  std::vector<std::pair<std::u16string, std::u16string>> entries;
  std::unordered_set<std::u16string> seen;
  for (const IniSection& s : sections_) {
    if (!s.has_header || !EqualsIgnoringCase(s.name, section)) continue;
    for (const IniLine& line : s.lines) {
      if (!line.is_entry) continue;
      // The folded copy makes "Name" and "NAME" collide, matching how FindLine compares keys,
      // while the returned pair keeps the first spelling. The set spans all sections of this name,
      // so a repeat in a later section is skipped as well.
      std::u16string folded = line.key;
      for (char16_t& c : folded) c = FoldCase(c);
      if (seen.insert(std::move(folded)).second) entries.emplace_back(line.key, line.value);
    }
  }
  return entries;
}

}  // namespace nomiku
