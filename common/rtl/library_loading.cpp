#include "common/rtl/library_loading.h"

#include "common/text/wide_text.h"

namespace nomiku {

HMODULE LoadLibraryByName(const std::u16string& fileName) {
  return ::LoadLibraryW(WidePtr(fileName));
}

}  // namespace nomiku
