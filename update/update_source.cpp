/*
 * Applies the built-in site settings to the folder choice, probing again on each call because no
 * result is kept here.
 */
#include "update/update_source.h"

#include "update/update_site.h"
#include "update/update_source_rules.h"

namespace nomiku {

bool IsUpdateSourceConfigured() {
  const UpdateSourceSettings& site = BuiltInUpdateSource();
  return !site.primaryServer.empty() || !site.fallbackServer.empty();
}

std::u16string GetUpdateFolder() { return ChooseUpdateFolder(BuiltInUpdateSource(), PingHost); }

}  // namespace nomiku
