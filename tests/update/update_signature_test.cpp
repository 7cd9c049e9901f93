// The manifest's signature checked with the system's cryptography (CNG), on vectors made once
// with OpenSSL: two public keys (their private keys were thrown away) and a manifest signed with
// the first.
#include <gtest/gtest.h>

#include <string>

#include "update/manifest_signature.h"
#include "update/system_signature.h"

namespace nomiku {
namespace {

constexpr char kSiteKey[] =
    "c6199e8a4d99c76d2daea32e0b6c34f9c5a289951315e4092831119c65b7f5f5"
    "7ea3fcb78e3fe60f7df0513bbd04bab8d334249f553c10cc694a4b5c35ca86e1";
constexpr char kOtherKey[] =
    "e10ecaa83bedd6bc7ee37235cb57ee0d1f544ad97538e251f14c19b04296a04a"
    "ee3a03949341f39819667be2ae84305aae8915a6f4bde1c57b96f4330dff0fcd";
// The signed part, with its line ends: the signature covers exactly these bytes, so an edit here
// makes the signature line below invalid.
constexpr char kText[] =
    "Nomiku release manifest 2\n"
    "version 1.2.3.0\n"
    "83ca68be6227af2feb15f227485ed18aff8ecae99416a4bd6df3be1b5e8059b4 5 Nomiku.txt\n";
constexpr char kSignatureLine[] =
    "signature 304402202258f133b98d2d251333bfa950a827993cac40bc908bee47f9425b3b54fc298e0220"
    "0c7d850390ce410a63176bf11484041c75edee4cb2b54cb6c7dacc091386c915\n";

// Parses the key for each case. A key that cannot be parsed fails the test, and the point is
// zeroed first so that it is never read unset.
SignatureVerifier VerifierFor(const char* hex) {
  PublicKeyPoint point = {};
  EXPECT_TRUE(ParsePublicKeyPoint(hex, &point));
  return SystemSignatureVerifier(point);
}

TEST(SystemSignatureTest, VerificationTable) {
  const std::string signedManifest = std::string(kText) + kSignatureLine;
  std::string flippedText = signedManifest;
  // The first line takes 26 characters with its line end, so index 30 is the "i" of "version",
  // which becomes "h".
  flippedText[30] = static_cast<char>(flippedText[30] ^ 0x01);
  std::string flippedSignature = signedManifest;
  // The last character is the line end, so the digit before it is at size - 2.
  const size_t last = signedManifest.size() - 2;  // last hexadecimal digit of s
  flippedSignature[last] = flippedSignature[last] == '5' ? '4' : '5';
  // Differs from the signed text in the file's name alone; the signature is kept.
  const std::string otherFiles =
      std::string("Nomiku release manifest 2\nversion 1.2.3.0\n") +
      "83ca68be6227af2feb15f227485ed18aff8ecae99416a4bd6df3be1b5e8059b4 5 Nomiku.pdf\n" +
      kSignatureLine;
  const struct {
    const char* name;
    const char* key;
    // In the CR LF row, sizeof counts the closing zero, so sizeof - 2 is the place of the line
    // feed and the CR goes in front of it.
    std::string manifest;
    bool valid;
  } cases[] = {
      {"valid", kSiteKey, signedManifest, true},
      {"valid with CR LF at the signature", kSiteKey,
       std::string(kText) + std::string(kSignatureLine).insert(sizeof(kSignatureLine) - 2, "\r"),
       true},
      {"another site's key", kOtherKey, signedManifest, false},
      {"a bit of the text flipped", kSiteKey, flippedText, false},
      {"a bit of the signature flipped", kSiteKey, flippedSignature, false},
      {"the signature of another file set", kSiteKey, otherFiles, false},
      {"no signature", kSiteKey, kText, false},
      {"no manifest", kSiteKey, "", false},
  };
  for (const auto& c : cases) {
    std::string text;
    EXPECT_EQ(IsManifestSigned(c.manifest, VerifierFor(c.key), &text), c.valid) << c.name;
    // The text handed back is the manifest without its signature line. It is compared only after a
    // successful check.
    if (c.valid) EXPECT_EQ(text, kText) << c.name;
  }
}

}  // namespace
}  // namespace nomiku
