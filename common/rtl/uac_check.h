// Whether user account control is in force.
#ifndef NOMIKU_COMMON_RTL_UAC_CHECK_H_
#define NOMIKU_COMMON_RTL_UAC_CHECK_H_

#include <stdexcept>

namespace nomiku {

// A registry value that is missing or has the wrong type.
class RegistryError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// False before Vista or without the policies key; otherwise whether "EnableLUA" is above 0.
// Throws RegistryError when "EnableLUA" is missing or not an integer.
bool IsUacEnabled();

}  // namespace nomiku

#endif  // NOMIKU_COMMON_RTL_UAC_CHECK_H_
