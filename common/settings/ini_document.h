// The parsed lines of an INI text, kept in file order so that writing it back loses nothing.
#ifndef NOMIKU_COMMON_SETTINGS_INI_DOCUMENT_H_
#define NOMIKU_COMMON_SETTINGS_INI_DOCUMENT_H_

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace nomiku {

enum class IniEncoding { kAnsi, kUtf8Bom, kUtf16LeBom, kUtf16BeBom };

struct IniLine {
  // A "key=value" line has is_entry set; every other line (blank, comment, junk) is kept as text.
  bool is_entry = false;
  std::u16string key;
  std::u16string value;
  std::u16string text;
  // The line's original bytes when its text does not encode back to them (bytes that were not
  // valid in the file's encoding); written unchanged as long as the line is not modified.
  std::optional<std::string> raw;
};

struct IniSection {
  bool has_header = false;  // false only for the lines before the first section header
  std::u16string name;
  IniLine header;  // the header line as it was read or written
  std::vector<IniLine> lines;
};

class IniDocument {
 public:
  // Parses file bytes. Never fails: what cannot be understood is kept as text lines.
  static IniDocument Parse(std::string_view bytes, IniEncoding* encoding);
  // The file bytes in `encoding`. Lines kept as original bytes are written unchanged when
  // `encoding` is a byte encoding (ANSI or UTF-8).
  std::string Serialize(IniEncoding encoding) const;
  // True when every line of the document can be written in the ANSI code page.
  bool FitsAnsi() const;

  const std::u16string* Find(std::u16string_view section, std::u16string_view key) const;
  void Set(std::u16string_view section, std::u16string_view key, std::u16string_view value);
  bool HasSection(std::u16string_view section) const;
  void EraseSection(std::u16string_view section);
  void EraseKey(std::u16string_view section, std::u16string_view key);
  // Removes the section's entries whose key `pick` chooses and puts `entries` (key, value) in
  // their place: where the first removed entry was, else after the section's last line (a new
  // section at the end when there is none). Time linear in the section's size.
  void ReplaceEntries(std::u16string_view section,
                      const std::function<bool(std::u16string_view key)>& pick,
                      const std::vector<std::pair<std::u16string, std::u16string>>& entries);
  // Calls `visit(key, value)` for every entry of the section, in file order.
  template <typename Visit>
  void ForEachEntry(std::u16string_view section, Visit visit) const {
    for (const IniSection& s : sections_) {
      if (!IsSection(s, section)) continue;
      for (const IniLine& line : s.lines) {
        if (line.is_entry) visit(std::u16string_view(line.key), std::u16string_view(line.value));
      }
    }
  }
  // The name of the last section of the file, null when the file has no section header.
  const std::u16string* LastSectionName() const;
  // The keys of a section with their values, in file order; a repeated key counts once, with
  // its first value (the one Find gives).
  std::vector<std::pair<std::u16string, std::u16string>> Entries(std::u16string_view section) const;

 private:
  IniLine* FindLine(std::u16string_view section, std::u16string_view key);

  IniSection* AddSection(std::u16string_view name);

  bool IsSection(const IniSection& s, std::u16string_view name) const;

  std::vector<IniSection> sections_;
};

}  // namespace nomiku

#endif  // NOMIKU_COMMON_SETTINGS_INI_DOCUMENT_H_
