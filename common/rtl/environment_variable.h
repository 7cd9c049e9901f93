// Reading an environment variable of the process.
#ifndef NOMIKU_COMMON_RTL_ENVIRONMENT_VARIABLE_H_
#define NOMIKU_COMMON_RTL_ENVIRONMENT_VARIABLE_H_

#include <string>

namespace nomiku {

// The variable's value, or "" when it is unset.
std::u16string GetEnvironmentValue(const std::u16string& name);

}  // namespace nomiku

#endif  // NOMIKU_COMMON_RTL_ENVIRONMENT_VARIABLE_H_
