// An INI file held in memory: read whole when created, written whole by UpdateFile.
#ifndef NOMIKU_COMMON_SETTINGS_MEM_INI_FILE_H_
#define NOMIKU_COMMON_SETTINGS_MEM_INI_FILE_H_

#include <functional>
#include <optional>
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
// The backup (the file name + ".bak") holds the file as it was before this store's first save:
// that save renames the old file to it, later saves of the same store leave it alone, so that
// the mistakes of one session can always be undone from it. A store whose file is missing, or
// damaged (see IsDamagedIniFile), starts from the backup when the backup is whole; a damaged
// file is kept beside it (the file name + ".damaged") and never becomes the backup.
class MemIniFile {
 public:
  // What the store found when it was created.
  enum class StartState {
    kRead,                  // the file was read (or there was neither file nor backup)
    kMissing,               // no file: the store starts from the backup
    kRecoveredFromBackup,   // the file was damaged: the store starts from the backup
    kDamagedWithoutBackup,  // the file was damaged and no whole backup exists: what could be read
    kUnreadable,            // the file exists but could not be read (see ReadFailed)
  };

  // The check of a file this program writes itself (the settings file): a damaged file is
  // recovered from its backup and kept as DamagedPath. `cut_section` names the section whose
  // cut last line makes the file damaged (see IsDamagedIniFile).
  struct DamageCheck {
    std::u16string cut_section;
  };

  // Reads the whole file (its backup when the file is missing, or, with `damage_check`, when it
  // is damaged). A missing, unreadable or binary file never throws: the store is empty or holds
  // what could be read. Without `damage_check` (a file that is only read, such as the maker's
  // shared settings) nothing is ever written beside the file by reading it.
  explicit MemIniFile(std::u16string path, std::optional<DamageCheck> damage_check = std::nullopt);

  // The backup of `path`: its content before the first save of a store.
  static std::u16string BackupPath(const std::u16string& path) { return path + u".bak"; }
  // Where a damaged file is kept for the user.
  static std::u16string DamagedPath(const std::u16string& path) { return path + u".damaged"; }
  // How long a save waits for another window's save of the same file.
  static constexpr unsigned kSaveLockWaitMs = 5000;

  StartState start_state() const { return start_state_; }

  const std::u16string& FileName() const { return path_; }
  // True when the file exists but could not be read (no right, locked by another process, a
  // folder); the store is then empty and UpdateFile refuses to write.
  bool ReadFailed() const { return unreadable_; }
  // Why the last Reload or UpdateFile failed (kind kNone after a success).
  const platform_file::FileError& LastError() const { return last_error_; }

  // Reads the file again, so that what other programs wrote since is kept by the next
  // UpdateFile. When the file is missing or damaged now, the store keeps what it holds (the
  // backup is read only at creation; a damaged file is kept as DamagedPath). False when the
  // file exists but cannot be read: the store then keeps what it holds and UpdateFile still
  // refuses to overwrite a file it never read.
  bool Reload();

  // Reads the file again when it differs from what this store last read or wrote (another
  // window saved it): true when the store now holds the new content. A missing, damaged or
  // unreadable file changes nothing.
  bool ReloadIfChanged();

  // One save cycle under the file's FileUpdateLock (waiting up to `wait_ms` for another
  // window's cycle): Reload, `edit`, UpdateFile. False, with LastError set, when the lock could
  // not be had or a step failed; the store then holds the edit in memory only.
  bool ReloadEditAndSave(const std::function<void(MemIniFile&)>& edit,
                         unsigned wait_ms = kSaveLockWaitMs);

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
  // Removes the section's keys that `pick` chooses and writes `values` (key, value) in their
  // place, all at once (time linear in the section's size).
  void ReplaceKeys(std::u16string_view section,
                   const std::function<bool(std::u16string_view key)>& pick,
                   const std::vector<std::pair<std::u16string, std::u16string>>& values);

  bool SectionExists(std::u16string_view section) const;
  bool ValueExists(std::u16string_view section, std::u16string_view key) const;
  void EraseSection(std::u16string_view section);
  void DeleteKey(std::u16string_view section, std::u16string_view key);
  // The key names of a section, in file order, each once.
  std::vector<std::u16string> ReadSection(std::u16string_view section) const;
  // Calls `visit` with every key and value of the section, in file order, a repeated key each
  // time it occurs (no folding of names: fast for large sections).
  void ForEachValue(
      std::u16string_view section,
      const std::function<void(std::u16string_view key, std::u16string_view value)>& visit) const;
  // The keys of a section with their values, in file order, each key once.
  std::vector<std::pair<std::u16string, std::u16string>> ReadSectionValues(
      std::u16string_view section) const;

  // Writes the whole store to a new file beside the old one and then replaces the old file with
  // it by renames, so that a failed write leaves the old file as it was. The first successful
  // save of this store moves the old file to the backup first and checks it (a backup that
  // cannot be made fails the save); a file that was missing or damaged when last read does not
  // become the backup. Returns false on failure. Callers that merge with what other windows
  // wrote use ReloadEditAndSave, which holds the file's lock. When the
  // file existed but could not be read at creation, nothing is written and the result is false,
  // so that a file this store never saw is not overwritten (until a Reload succeeds). A
  // read-only file is not replaced. When the path is a symbolic link, the file it points to is
  // written and the link stays. A store created with an empty path has no file: it never writes
  // and the result is false. LastError tells why a write failed.
  bool UpdateFile();

 private:
  struct ReadResult {
    platform_file::ReadStatus status = platform_file::ReadStatus::kMissing;
    bool damaged = false;
    std::string bytes;
    IniDocument document;
    IniEncoding encoding = IniEncoding::kAnsi;
  };
  ReadResult Read(const std::u16string& path, platform_file::FileError* error) const;
  void Take(ReadResult& read);
  // Keeps a damaged file's bytes for the user (best effort).
  void KeepDamaged(const std::string& bytes) const;

  std::u16string path_;
  std::optional<DamageCheck> damage_check_;
  IniDocument document_;
  IniEncoding encoding_ = IniEncoding::kAnsi;
  bool unreadable_ = false;
  StartState start_state_ = StartState::kRead;
  // The file's bytes when it was last read or written whole; none when it was missing or
  // damaged then (such a file never becomes the backup).
  std::optional<std::string> disk_bytes_;
  bool saved_once_ = false;
  platform_file::FileError last_error_;
};

}  // namespace nomiku

#endif  // NOMIKU_COMMON_SETTINGS_MEM_INI_FILE_H_
