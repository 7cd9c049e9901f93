/*
 * Picks the first server that answers, primary before fallback, and reduces host texts to bare
 * server names.
 */
#include "update/update_source_rules.h"

namespace nomiku {

std::u16string PingTargetName(const std::u16string& host) {
  std::u16string name = host;
  if (name.compare(0, 2, u"\\\\") == 0) name.erase(0, 2);
  // For "\\srv\share" the text is now "srv\share" and becomes "srv"; without a separator, find
  // gives npos and substr keeps the whole text.
  name = name.substr(0, name.find(u'\\'));
  return name.substr(0, name.find(u'\t'));
}

std::u16string ChooseUpdateFolder(const UpdateSourceSettings& settings,
                                  const std::function<int(const std::u16string&, int)>& ping) {
  const struct {
    const std::u16string& server;
    const std::u16string& share;
  } servers[] = {{settings.primaryServer, settings.primaryShare},
                 {settings.fallbackServer, settings.fallbackShare}};
  for (const auto& candidate : servers) {
    if (candidate.server.empty()) continue;
    if (ping(candidate.server, kUpdateProbeTimeoutMs) >= 0) {
      return u"\\\\" + candidate.server + candidate.share;
    }
  }
  return std::u16string();
}

}  // namespace nomiku
