// Shared runtime helpers: settings file location, folders and environment, library loading,
// timed file checks, process launch and the user-account-control check.
//
// The text rules build on every platform; the operations that ask the system exist in the
// Windows build only.
#ifndef NOMIKU_COMMON_RTL_COMMONFUNCRTL_H_
#define NOMIKU_COMMON_RTL_COMMONFUNCRTL_H_

#include "common/rtl/code_page_fit.h"
#include "common/rtl/command_line_quote.h"
#include "common/rtl/environment_text.h"
#include "common/rtl/packed_file_stamp.h"
#include "common/rtl/path_text.h"
#include "common/rtl/ticks.h"

#ifdef _WIN32
#include "common/rtl/ansi_code_page.h"
#include "common/rtl/environment_folders.h"
#include "common/rtl/file_system_queries.h"
#include "common/rtl/library_loading.h"
#include "common/rtl/path_upper_case.h"
#include "common/rtl/process_launch.h"
#include "common/rtl/settings_file_path.h"
#include "common/rtl/timed_file_probe.h"
#include "common/rtl/uac_check.h"
#endif

#endif  // NOMIKU_COMMON_RTL_COMMONFUNCRTL_H_
