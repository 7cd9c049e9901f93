#include "common/rtl/path_upper_case.h"

#include <windows.h>

namespace nomiku {

std::u16string UpperCase(std::u16string text) {
  if (!text.empty()) {
    ::CharUpperBuffW(reinterpret_cast<wchar_t*>(text.data()), static_cast<DWORD>(text.size()));
  }
  return text;
}

}  // namespace nomiku
