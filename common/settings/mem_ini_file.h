// An INI file held in memory: read whole when created, written whole by UpdateFile.
#ifndef NOMIKU_COMMON_SETTINGS_MEM_INI_FILE_H_
#define NOMIKU_COMMON_SETTINGS_MEM_INI_FILE_H_

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/settings/ini_document.h"
#include "common/settings/platform_file.h"

namespace nomiku {

// Section and key names match without regard to letter case. Lines the store does not
// understand (comments, junk, repeated sections) are kept and written back unchanged.
//
// Encoding: a byte-order mark selects UTF-8, UTF-16 LE or UTF-16 BE; without one the file is
// read in the system's ANSI code page (UTF-8 on Linux). UpdateFile writes the encoding the file
// was read in; a file that was read without a mark but now holds text the ANSI code page cannot
// express is written as UTF-8 with a mark.
//
// Saving keeps the file's previous content beside it as a backup (the file name + ".bak"); a
// store whose file is missing starts from that backup when there is one.
class MemIniFile {
 public:
  // Reads the whole file (its backup when the file is missing). A missing, unreadable or binary
  // file never throws: the store is empty or holds what could be read.
  explicit MemIniFile(std::u16string path);

  // The backup of `path`: its previous content, kept by UpdateFile.
  static std::u16string BackupPath(const std::u16string& path) { return path + u".bak"; }

  const std::u16string& FileName() const { return path_; }
  // True when the file exists but could not be read (no right, locked by another process, a
  // folder); the store is then empty and UpdateFile refuses to write.
  bool ReadFailed() const { return unreadable_; }
  // Why the last Reload or UpdateFile failed (kind kNone after a success).
  const platform_file::FileError& LastError() const { return last_error_; }

  // Reads the file again, so that what other programs wrote since is kept by the next
  // UpdateFile. When the file is missing now, the store keeps what it holds (the backup is
  // read only at creation). False when the file exists but cannot be read: the store then keeps
  // what it holds and UpdateFile still refuses to overwrite a file it never read.
  bool Reload();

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
  // so that a file this store never saw is not overwritten (until a Reload succeeds). A
  // read-only file is not replaced. When the path is a symbolic link, the file it points to is
  // written and the link stays. A store created with an empty path has no file: it never writes
  // and the result is false. LastError tells why a write failed.
  bool UpdateFile();

 private:
  // Replaces the document with the file's content when it can be read.
  platform_file::ReadStatus ReadInto(const std::u16string& path, platform_file::FileError* error);

  std::u16string path_;
  IniDocument document_;
  IniEncoding encoding_ = IniEncoding::kAnsi;
  bool unreadable_ = false;
  platform_file::FileError last_error_;
};

}  // namespace nomiku

#endif  // NOMIKU_COMMON_SETTINGS_MEM_INI_FILE_H_
