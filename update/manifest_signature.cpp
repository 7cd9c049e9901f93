/*
 * Splits a manifest into its text and the signature on its last line, and has a caller's verifier
 * judge the two. The hex signature is decoded from DER into two 32-byte numbers, and the text
 * before that line is hashed byte for byte. Parsing is strict: a deviation in form makes the
 * manifest count as unsigned.
 */
#include "update/manifest_signature.h"

#include <string>

#include "update/sha256.h"

namespace nomiku {
namespace {

constexpr char kSignaturePrefix[] = "signature ";
// A DER signature of P-256 is at most 72 bytes (two INTEGERs of up to 33 bytes each).
constexpr size_t kMaxDerBytes = 72;

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Two digits make a byte, "4f" giving 4 * 16 + 15 = 79. On a bad digit `bytes` keeps what was
// decoded so far, so callers must heed the result.
bool HexToBytes(const std::string& hex, std::string* bytes) {
  if (hex.size() % 2 != 0) return false;
  bytes->clear();
  for (size_t i = 0; i < hex.size(); i += 2) {
    const int high = HexValue(hex[i]);
    const int low = HexValue(hex[i + 1]);
    if (high < 0 || low < 0) return false;
    bytes->push_back(static_cast<char>(high * 16 + low));
  }
  return true;
}

// One DER INTEGER at `*at`, as a 32-byte big-endian number; `*at` moves past it.
bool ReadInteger(const std::string& der, size_t* at, uint8_t* out) {
  if (*at + 2 > der.size() || static_cast<uint8_t>(der[*at]) != 0x02) return false;
  const size_t length = static_cast<uint8_t>(der[*at + 1]);
  size_t start = *at + 2;
  if (length == 0 || length > 33 || start + length > der.size()) return false;
  *at = start + length;
  // A positive INTEGER: a leading zero only before a byte with its high bit set.
  if (static_cast<uint8_t>(der[start]) & 0x80) return false;
  size_t digits = length;
  // DER puts a zero before a number whose top bit is set, to keep it positive. Such a 33-byte
  // INTEGER is reduced here to 32 digits; a needless zero is refused.
  if (der[start] == 0 && length > 1) {
    if (!(static_cast<uint8_t>(der[start + 1]) & 0x80)) return false;
    ++start;
    --digits;
  }
  if (digits > 32) return false;
  for (size_t i = 0; i < 32; ++i) out[i] = 0;
  // Short numbers are right-aligned: the single byte 5 lands in out[31], after 31 zeros.
  for (size_t i = 0; i < digits; ++i) out[32 - digits + i] = static_cast<uint8_t>(der[start + i]);
  return true;
}

}  // namespace

bool DerSignatureToRaw(const std::string& der, RawSignature* raw) {
  // Eight bytes are the two-byte header and two INTEGERs of three bytes. At 72 bytes the content
  // length is 70, below 128, so it fits DER's one-byte form.
  if (der.size() < 8 || der.size() > kMaxDerBytes || static_cast<uint8_t>(der[0]) != 0x30 ||
      static_cast<uint8_t>(der[1]) != der.size() - 2) {
    return false;
  }
  size_t at = 2;
  // Both numbers must use up the input exactly; trailing bytes are refused.
  return ReadInteger(der, &at, raw->data()) && ReadInteger(der, &at, raw->data() + 32) &&
         at == der.size();
}

std::optional<SignedText> SplitSignedText(const std::string& manifest) {
  if (manifest.empty() || manifest.back() != '\n') return std::nullopt;
  const size_t lineEnd = manifest.size() - 1;
  // The search starts before the final newline and so finds the end of the line above. In
  // "a\nsignature 30...\n" it finds index 1.
  const size_t lineStart = manifest.rfind('\n', lineEnd - 1);
  if (lineStart == std::string::npos || lineEnd == 0) return std::nullopt;
  std::string line = manifest.substr(lineStart + 1, lineEnd - lineStart - 1);
  if (!line.empty() && line.back() == '\r') line.pop_back();
  const std::string prefix = kSignaturePrefix;
  if (line.compare(0, prefix.size(), prefix) != 0) return std::nullopt;
  std::string der;
  SignedText signedText;
  if (!HexToBytes(line.substr(prefix.size()), &der) ||
      !DerSignatureToRaw(der, &signedText.signature)) {
    return std::nullopt;
  }
  // The text keeps its last newline, "a\n" in that example, since the digest covers it too.
  signedText.text = manifest.substr(0, lineStart + 1);
  // The signed part holds no second signature line.
  if (signedText.text.find("\nsignature ") != std::string::npos) return std::nullopt;
  return signedText;
}

bool ParsePublicKeyPoint(const std::string& hex, PublicKeyPoint* point) {
  std::string bytes;
  // 128 hex digits are 64 bytes, so the loop below writes indices 0 to 63.
  if (hex.size() != 128 || !HexToBytes(hex, &bytes)) return false;
  for (size_t i = 0; i < bytes.size(); ++i) (*point)[i] = static_cast<uint8_t>(bytes[i]);
  return true;
}

Sha256Digest DigestOf(const std::string& text) {
  Sha256 hash;
  hash.Update(text.data(), text.size());
  std::string bytes;
  HexToBytes(hash.HexDigest(), &bytes);
  Sha256Digest digest = {};
  for (size_t i = 0; i < digest.size(); ++i) digest[i] = static_cast<uint8_t>(bytes[i]);
  return digest;
}

// `signedText` is written only on success, so a refused manifest leaves the caller's string
// unchanged.
bool IsManifestSigned(const std::string& manifest, const SignatureVerifier& verifier,
                      std::string* signedText) {
  const std::optional<SignedText> split = SplitSignedText(manifest);
  if (!split || !verifier || !verifier(DigestOf(split->text), split->signature)) return false;
  *signedText = split->text;
  return true;
}

}  // namespace nomiku
