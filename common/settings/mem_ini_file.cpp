#include "common/settings/mem_ini_file.h"

#include <cstdint>
#include <limits>
#include <new>
#include <optional>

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
    if (digit < 0 || digit >= base) return std::nullopt;
    magnitude = magnitude * base + digit;
    if (magnitude > 0xFFFFFFFFu) return std::nullopt;
  }
  if (base == 16) {
    const auto bits = static_cast<std::uint32_t>(negative ? 0u - magnitude : magnitude);
    return static_cast<int>(static_cast<std::int32_t>(bits));
  }
  const std::int64_t value =
      negative ? -static_cast<std::int64_t>(magnitude) : static_cast<std::int64_t>(magnitude);
  if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) {
    return std::nullopt;
  }
  return static_cast<int>(value);
}

}  // namespace

MemIniFile::MemIniFile(std::u16string path) : path_(std::move(path)) {
  if (path_.empty()) return;
  const platform_file::ReadStatus status = ReadInto(path_, &last_error_);
  unreadable_ = status == platform_file::ReadStatus::kFailed;
  // A save that was cut off before its file was back in place: start from the backup.
  if (status == platform_file::ReadStatus::kMissing) ReadInto(BackupPath(path_), nullptr);
}

platform_file::ReadStatus MemIniFile::ReadInto(const std::u16string& path,
                                               platform_file::FileError* error) {
  std::string bytes;
  const platform_file::ReadStatus status = platform_file::ReadWholeFile(path, &bytes, error);
  if (status != platform_file::ReadStatus::kOk) return status;
  try {
    IniEncoding encoding = IniEncoding::kAnsi;
    IniDocument parsed = IniDocument::Parse(bytes, &encoding);
    document_ = std::move(parsed);
    encoding_ = encoding;
  } catch (const std::bad_alloc&) {
    if (error) *error = {platform_file::FileErrorKind::kUnreadable, 0};
    return platform_file::ReadStatus::kFailed;
  }
  return status;
}

bool MemIniFile::Reload() {
  last_error_ = {};
  if (path_.empty()) return true;
  if (ReadInto(path_, &last_error_) == platform_file::ReadStatus::kFailed) {
    unreadable_ = true;
    return false;
  }
  unreadable_ = false;
  return true;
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
  last_error_ =
      platform_file::ReplaceWithContents(path_, document_.Serialize(encoding), BackupPath(path_));
  if (last_error_) return false;
  encoding_ = encoding;
  return true;
}

}  // namespace nomiku
