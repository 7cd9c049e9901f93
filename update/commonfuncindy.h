// Self-update: finding a reachable update server, comparing the package's files with the
// installed ones, writing and starting the replacement script.
#ifndef NOMIKU_UPDATE_COMMONFUNCINDY_H_
#define NOMIKU_UPDATE_COMMONFUNCINDY_H_

#include <string>

#include "update/update_script.h"

#ifdef _WIN32
#include "update/copy_verification.h"
#include "update/update_check.h"
#include "update/update_source.h"
#endif

#endif  // NOMIKU_UPDATE_COMMONFUNCINDY_H_
