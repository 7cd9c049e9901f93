// Finding a reachable update server by ICMP echo.
#ifndef NOMIKU_UPDATE_UPDATE_SOURCE_H_
#define NOMIKU_UPDATE_UPDATE_SOURCE_H_

#include <string>

namespace nomiku {

// One echo request to `host` (a UNC folder or a text with a tab probes its server name alone).
// Round-trip time in ms, or a negative failure code (see update_source_rules.h).
int PingHost(const std::u16string& host, int timeoutMs);
// The UNC update folder on the first configured server that answers, or "".
std::u16string GetUpdateFolder();

}  // namespace nomiku

#endif  // NOMIKU_UPDATE_UPDATE_SOURCE_H_
