// How the update folder is chosen from the site's servers, independent of the network calls.
#ifndef NOMIKU_UPDATE_UPDATE_SOURCE_RULES_H_
#define NOMIKU_UPDATE_UPDATE_SOURCE_RULES_H_

#include <functional>
#include <string>

namespace nomiku {

// Results of one echo probe below 0. A result of 0 or more is the round-trip time in ms.
inline constexpr int kPingNoAddress = -1;          // socket library or name lookup failed
inline constexpr int kPingNoBuffer = -3;           // reply buffer not allocated
inline constexpr int kPingWrongData = -10;         // reply data differs from what was sent
inline constexpr int kPingWrongDataSize = -11;     // reply data size is not 4
inline constexpr int kPingNoReply = -20;           // no reply within the time limit
inline constexpr int kPingNoIcmp = -100;           // ICMP functions or handle unavailable
inline constexpr int kUpdateProbeTimeoutMs = 500;  // limit of each probe

// The site's update servers; an empty server is not configured and never probed.
struct UpdateSourceSettings {
  std::u16string primaryServer;
  std::u16string primaryShare;  // starts and ends with "\"
  std::u16string fallbackServer;
  std::u16string fallbackShare;
  // The point of the site's public key (X then Y, 128 hexadecimal digits); set whenever a server
  // is.
  std::string publicKey;
};

// The server name a host text stands for: leading "\\" removed, then cut before the first "\"
// and before the first tab.
std::u16string PingTargetName(const std::u16string& host);

// "\\" + server + share of the first configured server whose probe gives 0 or more, or "".
std::u16string ChooseUpdateFolder(const UpdateSourceSettings& settings,
                                  const std::function<int(const std::u16string&, int)>& ping);

}  // namespace nomiku

#endif  // NOMIKU_UPDATE_UPDATE_SOURCE_RULES_H_
