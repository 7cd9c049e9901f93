#include "update/system_signature.h"

#include <windows.h>

#include <bcrypt.h>

#include <cstring>
#include <memory>
#include <vector>

#include "common/rtl/system_function.h"

namespace nomiku {
namespace {

// bcrypt.dll is loaded only when a package is checked.
struct Cng {
  decltype(&::BCryptOpenAlgorithmProvider) open =
      SystemFunction<decltype(open)>(L"bcrypt.dll", "BCryptOpenAlgorithmProvider");
  decltype(&::BCryptCloseAlgorithmProvider) close =
      SystemFunction<decltype(close)>(L"bcrypt.dll", "BCryptCloseAlgorithmProvider");
  decltype(&::BCryptImportKeyPair) import =
      SystemFunction<decltype(import)>(L"bcrypt.dll", "BCryptImportKeyPair");
  decltype(&::BCryptDestroyKey) destroy =
      SystemFunction<decltype(destroy)>(L"bcrypt.dll", "BCryptDestroyKey");
  decltype(&::BCryptVerifySignature) verify =
      SystemFunction<decltype(verify)>(L"bcrypt.dll", "BCryptVerifySignature");
  bool Complete() const { return open && close && import && destroy && verify; }
};

const Cng& Functions() {
  static const Cng cng;
  return cng;
}

// The algorithm and key handles, released in any case.
struct AlgorithmRelease {
  void operator()(void* handle) const { Functions().close(handle, 0); }
};
struct KeyRelease {
  void operator()(void* handle) const { Functions().destroy(handle); }
};
using UniqueAlgorithm = std::unique_ptr<void, AlgorithmRelease>;
using UniqueKey = std::unique_ptr<void, KeyRelease>;

bool Verify(const PublicKeyPoint& key, const Sha256Digest& digest, const RawSignature& signature) {
  const Cng& cng = Functions();
  if (!cng.Complete()) return false;
  BCRYPT_ALG_HANDLE rawAlgorithm = nullptr;
  if (cng.open(&rawAlgorithm, BCRYPT_ECDSA_P256_ALGORITHM, nullptr, 0) != 0) return false;
  const UniqueAlgorithm algorithm(rawAlgorithm);
  std::vector<UCHAR> blob(sizeof(BCRYPT_ECCKEY_BLOB) + key.size());
  BCRYPT_ECCKEY_BLOB header = {};
  header.dwMagic = BCRYPT_ECDSA_PUBLIC_P256_MAGIC;
  header.cbKey = 32;
  std::memcpy(blob.data(), &header, sizeof(header));
  std::memcpy(blob.data() + sizeof(header), key.data(), key.size());
  BCRYPT_KEY_HANDLE rawKey = nullptr;
  if (cng.import(algorithm.get(), nullptr, BCRYPT_ECCPUBLIC_BLOB, &rawKey, blob.data(),
                 static_cast<ULONG>(blob.size()), 0) != 0) {
    return false;
  }
  const UniqueKey keyHandle(rawKey);
  // Copies: the interface takes writable pointers.
  Sha256Digest hash = digest;
  RawSignature raw = signature;
  return cng.verify(keyHandle.get(), nullptr, hash.data(), static_cast<ULONG>(hash.size()),
                    raw.data(), static_cast<ULONG>(raw.size()), 0) == 0;
}

}  // namespace

SignatureVerifier SystemSignatureVerifier(const PublicKeyPoint& key) {
  return [key](const Sha256Digest& digest, const RawSignature& signature) {
    return Verify(key, digest, signature);
  };
}

}  // namespace nomiku
