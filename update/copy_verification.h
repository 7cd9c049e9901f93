// The installed program's check of the copies an elevated replacement script made beside the
// installed files: the script takes nothing from the user's temporary folder on trust.
#ifndef NOMIKU_UPDATE_COPY_VERIFICATION_H_
#define NOMIKU_UPDATE_COPY_VERIFICATION_H_

namespace nomiku {

// The first parameter by which the script asks for the check, followed by the manifest's copy
// and one "<name in the package>|<copy>" per file.
inline constexpr char16_t kVerifyCopiesOption[] = u"/NomikuVerifyCopies";
inline constexpr char16_t kVerifyCopySeparator = u'|';
inline constexpr int kCopiesVerified = 0;
inline constexpr int kCopiesRefused = 3;

// When this process was started with that request: checks the copies against the signed
// manifest with the site's public key and returns `kCopiesVerified` or `kCopiesRefused`, the
// process's exit code. -1 for any other command line (a normal start).
int RunRequestedCopyVerification();

}  // namespace nomiku

#endif  // NOMIKU_UPDATE_COPY_VERIFICATION_H_
