// Compiled with the site's settings as preprocessor definitions (update/CMakeLists.txt); this
// file alone differs between builds for different sites.
#include "update/update_site.h"

#ifndef NOMIKU_UPDATE_PRIMARY_SERVER
#define NOMIKU_UPDATE_PRIMARY_SERVER ""
#endif
#ifndef NOMIKU_UPDATE_PRIMARY_SHARE
#define NOMIKU_UPDATE_PRIMARY_SHARE "\\share\\!application\\!latest\\"
#endif
#ifndef NOMIKU_UPDATE_FALLBACK_SERVER
#define NOMIKU_UPDATE_FALLBACK_SERVER ""
#endif
#ifndef NOMIKU_UPDATE_FALLBACK_SHARE
#define NOMIKU_UPDATE_FALLBACK_SHARE ""
#endif

#ifndef NOMIKU_UPDATE_PUBLIC_KEY
#define NOMIKU_UPDATE_PUBLIC_KEY ""
#endif

#define NOMIKU_WIDEN_(text) u##text
#define NOMIKU_WIDEN(text) NOMIKU_WIDEN_(text)

namespace nomiku {

const UpdateSourceSettings& BuiltInUpdateSource() {
  static const UpdateSourceSettings kSite{
      NOMIKU_WIDEN(NOMIKU_UPDATE_PRIMARY_SERVER), NOMIKU_WIDEN(NOMIKU_UPDATE_PRIMARY_SHARE),
      NOMIKU_WIDEN(NOMIKU_UPDATE_FALLBACK_SERVER), NOMIKU_WIDEN(NOMIKU_UPDATE_FALLBACK_SHARE),
      NOMIKU_UPDATE_PUBLIC_KEY};
  return kSite;
}

}  // namespace nomiku
