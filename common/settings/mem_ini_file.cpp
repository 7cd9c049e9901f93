#include "common/settings/mem_ini_file.h"

#include <cstdint>
#include <limits>
#include <memory>
#include <new>
#include <optional>

#include "common/settings/ini_damage.h"
#include "common/settings/platform_file.h"
#include "common/text/decimal_text.h"

namespace nomiku {

namespace {

int HexDigit(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

// Decimal within the int range, or hexadecimal ("0x", "$") of up to 32 bits, which wraps into
// the int range as the bit pattern it spells ("$FFFFFFFF" is -1).
std::optional<int> ParseInteger(std::u16string_view text) {
  bool negative = false;
  if (!text.empty() && (text[0] == u'-' || text[0] == u'+')) {
    negative = text[0] == u'-';
    text.remove_prefix(1);
  }
  int base = 10;
  if (text.size() > 1 && text[0] == u'0' && (text[1] == u'x' || text[1] == u'X')) {
    base = 16;
    text.remove_prefix(2);
  } else if (!text.empty() && text[0] == u'$') {
    base = 16;
    text.remove_prefix(1);
  }
  if (text.empty()) return std::nullopt;
  std::uint64_t magnitude = 0;
  for (char16_t c : text) {
    const int digit = HexDigit(c);
    // HexDigit also accepts a to f, so the comparison with the base is what rejects "1A" as
    // decimal.
    if (digit < 0 || digit >= base) return std::nullopt;
    magnitude = magnitude * base + digit;
    // Checked after each digit, so the magnitude is below 2^32 before each multiplication and the
    // 64-bit arithmetic cannot overflow.
    if (magnitude > 0xFFFFFFFFu) return std::nullopt;
  }
  if (base == 16) {
    // A minus sign on a hexadecimal number negates modulo 2^32: "-$1" becomes 0xFFFFFFFF and so
    // -1. Without a sign, "$80000000" gives the lowest int.
    const auto bits = static_cast<std::uint32_t>(negative ? 0u - magnitude : magnitude);
    return static_cast<int>(static_cast<std::int32_t>(bits));
  }
  // The sign is applied before the range check, so "-2147483648" passes while "2147483648" gives
  // nothing.
  const std::int64_t value =
      negative ? -static_cast<std::int64_t>(magnitude) : static_cast<std::int64_t>(magnitude);
  if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) {
    return std::nullopt;
  }
  return static_cast<int>(value);
}

}  // namespace

MemIniFile::MemIniFile(std::u16string path, std::optional<DamageCheck> damage_check)
    : path_(std::move(path)), damage_check_(std::move(damage_check)) {
  if (path_.empty()) return;
  ReadResult file = Read(path_, &last_error_);
  if (file.status == platform_file::ReadStatus::kFailed) {
    unreadable_ = true;
    start_state_ = StartState::kUnreadable;
    return;
  }
  if (file.status == platform_file::ReadStatus::kOk && !file.damaged) {
    Take(file);
    return;
  }
  // A save cut off before its file was back in place, or a damaged file: start from the
  // backup when it is whole.
  ReadResult backup = Read(BackupPath(path_), nullptr);
  const bool whole_backup = backup.status == platform_file::ReadStatus::kOk && !backup.damaged;
  if (file.status == platform_file::ReadStatus::kMissing) {
    if (whole_backup) {
      document_ = std::move(backup.document);
      encoding_ = backup.encoding;
      start_state_ = StartState::kMissing;
    }
    return;
  }
  KeepDamaged(file.bytes);
  if (whole_backup) {
    document_ = std::move(backup.document);
    encoding_ = backup.encoding;
    start_state_ = StartState::kRecoveredFromBackup;
    return;
  }
  // Nothing better: keep what can be read (unknown lines are written back as they were).
  document_ = std::move(file.document);
  encoding_ = file.encoding;
  start_state_ = StartState::kDamagedWithoutBackup;
}

MemIniFile::ReadResult MemIniFile::Read(const std::u16string& path,
                                        platform_file::FileError* error) const {
  ReadResult result;
  result.status = platform_file::ReadWholeFile(path, &result.bytes, error);
  if (result.status != platform_file::ReadStatus::kOk) return result;
  try {
    result.document = IniDocument::Parse(result.bytes, &result.encoding);
    result.damaged = damage_check_ && IsDamagedIniFile(result.bytes, result.encoding,
                                                       result.document, damage_check_->cut_section);
  } catch (const std::bad_alloc&) {
    if (error) *error = {platform_file::FileErrorKind::kUnreadable, 0};
    result.status = platform_file::ReadStatus::kFailed;
  }
  return result;
}

void MemIniFile::Take(ReadResult& read) {
  document_ = std::move(read.document);
  encoding_ = read.encoding;
  disk_bytes_ = std::move(read.bytes);
}

void MemIniFile::KeepDamaged(const std::string& bytes) const {
  if (bytes.empty()) return;
  std::string kept;
  const std::u16string damaged = DamagedPath(path_);
  // Once is enough: the same damaged content is not written again at every save.
  if (platform_file::ReadWholeFile(damaged, &kept) == platform_file::ReadStatus::kOk &&
      kept == bytes) {
    return;
  }
  platform_file::ReplaceWithContents(damaged, bytes);
}

bool MemIniFile::Reload() {
  last_error_ = {};
  if (path_.empty()) return true;
  ReadResult file = Read(path_, &last_error_);
  switch (file.status) {
    case platform_file::ReadStatus::kFailed:
      unreadable_ = true;
      return false;
    case platform_file::ReadStatus::kMissing:
      disk_bytes_.reset();
      break;
    case platform_file::ReadStatus::kOk:
      if (file.damaged) {
        KeepDamaged(file.bytes);
        disk_bytes_.reset();
      } else {
        Take(file);
      }
      break;
  }
  unreadable_ = false;
  return true;
}

bool MemIniFile::ReloadIfChanged() {
  if (path_.empty()) return false;
  ReadResult file = Read(path_, nullptr);
  if (file.status != platform_file::ReadStatus::kOk || file.damaged) return false;
  if (disk_bytes_ && *disk_bytes_ == file.bytes) return false;
  Take(file);
  unreadable_ = false;
  return true;
}

bool MemIniFile::ReloadEditAndSave(const std::function<void(MemIniFile&)>& edit, unsigned wait_ms) {
  if (path_.empty()) {
    last_error_ = {platform_file::FileErrorKind::kOther, 0};
    return false;
  }
  platform_file::FileError error;
  const std::unique_ptr<platform_file::FileUpdateLock> lock =
      platform_file::FileUpdateLock::Acquire(path_, wait_ms, &error);
  if (!lock) {
    last_error_ = error;
    return false;
  }
  if (!Reload()) return false;
  if (edit) edit(*this);
  return UpdateFile();
}

std::u16string MemIniFile::ReadString(std::u16string_view section, std::u16string_view key,
                                      std::u16string_view def) const {
  const std::u16string* value = document_.Find(section, key);
  return value ? *value : std::u16string(def);
}

int MemIniFile::ReadInteger(std::u16string_view section, std::u16string_view key, int def) const {
  const std::u16string* value = document_.Find(section, key);
  if (!value) return def;
  return ParseInteger(*value).value_or(def);
}

bool MemIniFile::ReadBool(std::u16string_view section, std::u16string_view key, bool def) const {
  // Text that is no integer, such as "true", gives `def` rather than false.
  return ReadInteger(section, key, def ? 1 : 0) != 0;
}

void MemIniFile::WriteString(std::u16string_view section, std::u16string_view key,
                             std::u16string_view value) {
  document_.Set(section, key, value);
}

void MemIniFile::WriteInteger(std::u16string_view section, std::u16string_view key, int value) {
  document_.Set(section, key, DecimalText(value));
}

void MemIniFile::WriteBool(std::u16string_view section, std::u16string_view key, bool value) {
  document_.Set(section, key, value ? u"1" : u"0");
}

void MemIniFile::ReplaceKeys(std::u16string_view section,
                             const std::function<bool(std::u16string_view key)>& pick,
                             const std::vector<std::pair<std::u16string, std::u16string>>& values) {
  document_.ReplaceEntries(section, pick, values);
}

void MemIniFile::ForEachValue(
    std::u16string_view section,
    const std::function<void(std::u16string_view key, std::u16string_view value)>& visit) const {
  document_.ForEachEntry(section, visit);
}

bool MemIniFile::SectionExists(std::u16string_view section) const {
  return document_.HasSection(section);
}

bool MemIniFile::ValueExists(std::u16string_view section, std::u16string_view key) const {
  return document_.Find(section, key) != nullptr;
}

void MemIniFile::EraseSection(std::u16string_view section) { document_.EraseSection(section); }

void MemIniFile::DeleteKey(std::u16string_view section, std::u16string_view key) {
  document_.EraseKey(section, key);
}

std::vector<std::u16string> MemIniFile::ReadSection(std::u16string_view section) const {
  std::vector<std::u16string> keys;
  for (auto& [key, value] : document_.Entries(section)) keys.push_back(std::move(key));
  return keys;
}

std::vector<std::pair<std::u16string, std::u16string>> MemIniFile::ReadSectionValues(
    std::u16string_view section) const {
  return document_.Entries(section);
}

bool MemIniFile::UpdateFile() {
  // A store without a file (start-up's fallback) keeps its values in memory only; an empty
  // path would otherwise leave the temporary file of the write in the current folder.
  if (path_.empty()) {
    last_error_ = {platform_file::FileErrorKind::kOther, 0};
    return false;
  }
  if (unreadable_) {
    if (!last_error_) last_error_ = {platform_file::FileErrorKind::kUnreadable, 0};
    return false;
  }
  platform_file::RemoveStaleTemporaryFiles(path_);
  IniEncoding encoding = encoding_;
  if (encoding == IniEncoding::kAnsi && !document_.FitsAnsi()) encoding = IniEncoding::kUtf8Bom;
  std::string bytes = document_.Serialize(encoding);
  std::optional<platform_file::BackupByRename> backup;
  if (!saved_once_ && disk_bytes_)
    backup = platform_file::BackupByRename{BackupPath(path_), *disk_bytes_};
  last_error_ = platform_file::ReplaceWithContents(path_, bytes, backup ? &*backup : nullptr);
  if (last_error_) return false;
  encoding_ = encoding;
  disk_bytes_ = std::move(bytes);
  saved_once_ = true;
  return true;
}

}  // namespace nomiku
