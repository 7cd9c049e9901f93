#include "update/ping_host.h"

#include <ipexport.h>

#include <cstring>
#include <memory>
#include <string>

#include "common/rtl/ansi_code_page.h"
#include "common/rtl/system_function.h"
#include "common/rtl/unique_handle.h"
#include "common/text/wide_text.h"
#include "update/update_source.h"
#include "update/update_source_rules.h"

namespace nomiku {
namespace {

// One reply record and 8 bytes more (36 bytes in a 32-bit process), as the platform asks.
constexpr DWORD kReplyBufferSize = sizeof(ICMP_ECHO_REPLY) + 8;
// Checked in 32-bit builds alone; with 8-byte pointers the first operand is already true.
static_assert(sizeof(void*) != 4 || kReplyBufferSize == 36);
constexpr char kNoAddress[] = "255.255.255.255";

using IcmpCreateFileFunc = HANDLE(WINAPI*)();
using IcmpCloseHandleFunc = BOOL(WINAPI*)(HANDLE);

// Gives null when the module lacks the name, so callers must test the result before calling it.
template <typename Func>
Func EntryPoint(HMODULE module, const char* name) {
  return reinterpret_cast<Func>(reinterpret_cast<void*>(::GetProcAddress(module, name)));
}

// The socket library's functions, found on the first ping.
struct SocketFunctions {
  decltype(&::WSAStartup) startup = Find<decltype(&::WSAStartup)>("WSAStartup");
  decltype(&::WSACleanup) cleanup = Find<decltype(&::WSACleanup)>("WSACleanup");
  decltype(&::inet_addr) parse = Find<decltype(&::inet_addr)>("inet_addr");
  decltype(&::inet_ntoa) format = Find<decltype(&::inet_ntoa)>("inet_ntoa");
  decltype(&::gethostbyname) resolve = Find<decltype(&::gethostbyname)>("gethostbyname");

  // One missing function disables the whole set, since a ping may need them all.
  bool Complete() const {
    return startup != nullptr && cleanup != nullptr && parse != nullptr && format != nullptr &&
           resolve != nullptr;
  }

 private:
  template <typename Func>
  static Func Find(const char* name) {
    return SystemFunction<Func>(L"ws2_32.dll", name);
  }
};

const SocketFunctions& Sockets() {
  // Built on the first call and kept for the life of the process, so the lookups run once.
  static const SocketFunctions functions;
  return functions;
}

struct SocketLibrary {
  bool started = false;
  SocketLibrary() {
    if (!Sockets().Complete()) return;
    WSADATA data;
    // The flag is set just after a successful start, so the destructor's cleanup pairs with it
    // exactly.
    started = Sockets().startup(MAKEWORD(1, 1), &data) == 0;
  }
  ~SocketLibrary() {
    if (started) Sockets().cleanup();
  }
};

struct LocalMemoryFreer {
  void operator()(void* memory) const { ::LocalFree(memory); }
};

// The address to probe, or INADDR_NONE when the text names no address.
ULONG ResolveAddress(const std::string& name, const PingSeams& seams) {
  const ULONG parsed = Sockets().parse(name.c_str());
  if (parsed != INADDR_NONE) return parsed;
  const hostent* entry = (seams.resolve ? seams.resolve : Sockets().resolve)(name.c_str());
  if (entry == nullptr || entry->h_addr_list == nullptr || entry->h_addr_list[0] == nullptr) {
    return INADDR_NONE;
  }
  // The check above guarantees a first entry, so the walk can look one ahead and stops on the last
  // address before the null.
  char** last = entry->h_addr_list;
  while (last[1] != nullptr) ++last;
  ULONG address;
  std::memcpy(&address, *last, sizeof(address));
  return address;
}

}  // namespace

int PingHostWith(const std::u16string& host, int timeoutMs, const PingSeams& seams) {
  const std::string name = ToAnsiCodePage(PingTargetName(host));
  const SocketLibrary sockets;
  if (!sockets.started) return kPingNoAddress;

  in_addr address;
  address.s_addr = ResolveAddress(name, seams);
  const char* dotted = Sockets().format(address);
  if (dotted == nullptr || std::strcmp(dotted, kNoAddress) == 0) return kPingNoAddress;

  const std::unique_ptr<void, LocalMemoryFreer> reply(::LocalAlloc(LPTR, kReplyBufferSize));
  if (!reply) return kPingNoBuffer;

  // By its full path in the system folder: a bare name would also search the program's folder
  // and the current one.
  std::wstring icmpPath = seams.icmpLibrary;
  if (icmpPath.find(L'\\') == std::wstring::npos) icmpPath = SystemFolderPath() + L"\\" + icmpPath;
  const UniqueModule icmp(::LoadLibraryW(icmpPath.c_str()));
  if (!icmp) return kPingNoIcmp;
  const auto createFile = EntryPoint<IcmpCreateFileFunc>(icmp.get(), "IcmpCreateFile");
  const auto closeHandle = EntryPoint<IcmpCloseHandleFunc>(icmp.get(), "IcmpCloseHandle");
  const auto sendEcho = seams.sendEcho
                            ? seams.sendEcho
                            : EntryPoint<PingSeams::SendEchoFunc>(icmp.get(), "IcmpSendEcho");
  if (createFile == nullptr || closeHandle == nullptr || sendEcho == nullptr) return kPingNoIcmp;

  const HANDLE handle = createFile();
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return kPingNoIcmp;
  const std::unique_ptr<void, IcmpCloseHandleFunc> handleGuard(handle, closeHandle);

  DWORD processId = ::GetCurrentProcessId();
  const DWORD replies = sendEcho(handle, address.s_addr, &processId, sizeof(processId), nullptr,
                                 reply.get(), kReplyBufferSize, static_cast<DWORD>(timeoutMs));
  if (replies == 0) return kPingNoReply;
  const auto* echo = static_cast<const ICMP_ECHO_REPLY*>(reply.get());
  if (echo->DataSize != sizeof(processId)) return kPingWrongDataSize;
  if (echo->Data == nullptr || std::memcmp(echo->Data, &processId, sizeof(processId)) != 0) {
    return kPingWrongData;
  }
  return static_cast<int>(echo->RoundTripTime);
}

int PingHost(const std::u16string& host, int timeoutMs) {
  return PingHostWith(host, timeoutMs, PingSeams());
}

}  // namespace nomiku
