// An INI file held in memory: read whole when created, written whole by UpdateFile.
#ifndef NOMIKU_COMMON_SETTINGS_MEM_INI_FILE_H_
#define NOMIKU_COMMON_SETTINGS_MEM_INI_FILE_H_

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/settings/ini_document.h"

namespace nomiku {

// Section and key names match without regard to letter case. Lines the store does not
// understand (comments, junk, repeated sections) are kept and written back unchanged.
//
// Encoding: a byte-order mark selects UTF-8, UTF-16 LE or UTF-16 BE; without one the file is
// read in the system's ANSI code page (UTF-8 on Linux). UpdateFile writes the encoding the file
// was read in; a file that was read without a mark but now holds text the ANSI code page cannot
// express is written as UTF-8 with a mark.
class MemIniFile {
 public:
  // Reads the whole file. A missing, unreadable or binary file never throws: the store is empty
  // or holds what could be read.
  explicit MemIniFile(std::u16string path);

  const std::u16string& FileName() const { return path_; }
  // True when the file exists but could not be read (no right, locked by another process, a
  // folder); the store is then empty and UpdateFile refuses to write.
  bool ReadFailed() const { return unreadable_; }

  std::u16string ReadString(std::u16string_view section, std::u16string_view key,
                            std::u16string_view def) const;
  // Decimal, or hexadecimal with a "0x" or "$" prefix; an optional sign. Anything else, or a
  // number outside the int range, gives `def`.
  int ReadInteger(std::u16string_view section, std::u16string_view key, int def) const;
  // True when the text is an integer (as ReadInteger reads it) other than 0.
  bool ReadBool(std::u16string_view section, std::u16string_view key, bool def) const;

  // The file format trims keys and values, so leading and trailing blanks of a value are not
  // kept; line breaks inside a key or value become blanks.
  void WriteString(std::u16string_view section, std::u16string_view key, std::u16string_view value);
  void WriteInteger(std::u16string_view section, std::u16string_view key, int value);
  // Writes "1" or "0".
  void WriteBool(std::u16string_view section, std::u16string_view key, bool value);

  bool SectionExists(std::u16string_view section) const;
  bool ValueExists(std::u16string_view section, std::u16string_view key) const;
  void EraseSection(std::u16string_view section);
  void DeleteKey(std::u16string_view section, std::u16string_view key);
  // The key names of a section, in file order, each once.
  std::vector<std::u16string> ReadSection(std::u16string_view section) const;
  // The keys of a section with their values, in file order, each key once.
  std::vector<std::pair<std::u16string, std::u16string>> ReadSectionValues(
      std::u16string_view section) const;

  // Writes the whole store to a new file beside the old one and then replaces the old file with
  // it, so that a failed write leaves the old file as it was. Returns false on failure. When the
  // file existed but could not be read at creation, nothing is written and the result is false,
  // so that a file this store never saw is not overwritten. A store created with an empty path
  // has no file: it never writes and the result is false.
  bool UpdateFile();

 private:
  std::u16string path_;
  IniDocument document_;
  IniEncoding encoding_ = IniEncoding::kAnsi;
  bool unreadable_ = false;
};

}  // namespace nomiku

#endif  // NOMIKU_COMMON_SETTINGS_MEM_INI_FILE_H_
