// The update servers of the site this program was built for.
#ifndef NOMIKU_UPDATE_UPDATE_SITE_H_
#define NOMIKU_UPDATE_UPDATE_SITE_H_

#include "update/update_source_rules.h"

namespace nomiku {

// Fixed when the program is built; see docs/site-update-source.md.
const UpdateSourceSettings& BuiltInUpdateSource();

}  // namespace nomiku

#endif  // NOMIKU_UPDATE_UPDATE_SITE_H_
