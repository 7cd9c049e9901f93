#include "update/update_source.h"

#include "update/update_site.h"
#include "update/update_source_rules.h"

namespace nomiku {

std::u16string GetUpdateFolder() { return ChooseUpdateFolder(BuiltInUpdateSource(), PingHost); }

}  // namespace nomiku
