// Signature checks with the system's own cryptography (CNG, bcrypt.dll).
#ifndef NOMIKU_UPDATE_SYSTEM_SIGNATURE_H_
#define NOMIKU_UPDATE_SYSTEM_SIGNATURE_H_

#include "update/manifest_signature.h"

namespace nomiku {

// A verifier of ECDSA P-256 signatures made with the private key of `key`; it answers false
// when the system cannot check a signature at all.
SignatureVerifier SystemSignatureVerifier(const PublicKeyPoint& key);

}  // namespace nomiku

#endif  // NOMIKU_UPDATE_SYSTEM_SIGNATURE_H_
