// One ICMP echo request, with seams for the name lookup and the echo call.
#ifndef NOMIKU_UPDATE_PING_HOST_H_
#define NOMIKU_UPDATE_PING_HOST_H_

#include <winsock2.h>

#include <windows.h>

#include <string>

namespace nomiku {

// The system calls PingHost makes that a test may replace.
struct PingSeams {
  using ResolveFunc = hostent*(WINAPI*)(const char* name);
  using SendEchoFunc = DWORD(WINAPI*)(HANDLE icmp, DWORD destination, void* requestData,
                                      WORD requestSize, void* options, void* replyBuffer,
                                      DWORD replySize, DWORD timeoutMs);
  ResolveFunc resolve = nullptr;             // null: the socket library's gethostbyname
  SendEchoFunc sendEcho = nullptr;           // null: IcmpSendEcho of the ICMP library
  const wchar_t* icmpLibrary = L"icmp.dll";  // a bare name is taken from the system folder
};

// PingHost with the given seams.
int PingHostWith(const std::u16string& host, int timeoutMs, const PingSeams& seams);

}  // namespace nomiku

#endif  // NOMIKU_UPDATE_PING_HOST_H_
