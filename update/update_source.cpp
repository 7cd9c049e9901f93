#include "update/update_source.h"

#include "update/update_source_rules.h"

// The site's update servers, fixed when the program is built (update/CMakeLists.txt).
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

#define NOMIKU_WIDEN_(text) u##text
#define NOMIKU_WIDEN(text) NOMIKU_WIDEN_(text)

namespace nomiku {

namespace {

const UpdateSourceSettings& Site() {
  static const UpdateSourceSettings kSite{
      NOMIKU_WIDEN(NOMIKU_UPDATE_PRIMARY_SERVER), NOMIKU_WIDEN(NOMIKU_UPDATE_PRIMARY_SHARE),
      NOMIKU_WIDEN(NOMIKU_UPDATE_FALLBACK_SERVER), NOMIKU_WIDEN(NOMIKU_UPDATE_FALLBACK_SHARE)};
  return kSite;
}

}  // namespace

bool IsUpdateSourceConfigured() {
  return !Site().primaryServer.empty() || !Site().fallbackServer.empty();
}

std::u16string GetUpdateFolder() { return ChooseUpdateFolder(Site(), PingHost); }

}  // namespace nomiku
