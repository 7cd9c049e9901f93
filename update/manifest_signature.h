// The signature of a release manifest: an ECDSA P-256 signature over SHA-256 of the manifest's
// text, made by the site's publisher with its private key and checked against the public key
// the program was built with.
#ifndef NOMIKU_UPDATE_MANIFEST_SIGNATURE_H_
#define NOMIKU_UPDATE_MANIFEST_SIGNATURE_H_

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace nomiku {

// A P-256 public key as its point: X then Y, 32 bytes each, big-endian.
using PublicKeyPoint = std::array<uint8_t, 64>;
// A P-256 signature as r then s, 32 bytes each, big-endian.
using RawSignature = std::array<uint8_t, 64>;
using Sha256Digest = std::array<uint8_t, 32>;

// Verifies `signature` over a digest with the site's public key (the system's cryptography).
using SignatureVerifier =
    std::function<bool(const Sha256Digest& digest, const RawSignature& signature)>;

// A manifest split at its last line, "signature " followed by the hexadecimal DER signature.
struct SignedText {
  std::string text;  // every byte before the signature line (what was signed)
  RawSignature signature = {};
};
// Nothing when the text does not end with exactly one well-formed signature line.
std::optional<SignedText> SplitSignedText(const std::string& manifest);

// The DER form OpenSSL writes (SEQUENCE of two INTEGERs) as r||s; false when it is not a
// well-formed P-256 signature.
bool DerSignatureToRaw(const std::string& der, RawSignature* raw);

// 128 hexadecimal digits (X then Y) as a point; false for any other text.
bool ParsePublicKeyPoint(const std::string& hex, PublicKeyPoint* point);

// SHA-256 of `text`.
Sha256Digest DigestOf(const std::string& text);

// Whether `manifest` carries a valid signature of its text by the key behind `verifier`.
bool IsManifestSigned(const std::string& manifest, const SignatureVerifier& verifier,
                      std::string* signedText);

}  // namespace nomiku

#endif  // NOMIKU_UPDATE_MANIFEST_SIGNATURE_H_
