// The self-update's system pieces under Wine: the ICMP probe and the script file.
#include <gtest/gtest.h>

#include <winsock2.h>

#include <windows.h>

#include <ipexport.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "common/product_names_text.h"
#include "common/rtl/environment_folders.h"
#include "common/rtl/process_launch.h"
#include "common/text/wide_text.h"
#include "update/file_byte_source.h"
#include "update/ping_host.h"
#include "update/update_check.h"
#include "update/update_guard.h"
#include "update/update_script.h"
#include "update/update_script_file.h"
#include "update/update_site.h"
#include "update/update_source.h"
#include "update/update_source_rules.h"

namespace nomiku {
namespace {

TEST(PingHostTest, LoopbackAnswersInEveryHostForm) {
  for (const char16_t* host : {u"127.0.0.1", u"\\\\127.0.0.1\\share\\!application\\",
                               u"127.0.0.1\\share", u"127.0.0.1\tmore", u"localhost"}) {
    // A round trip over loopback can take less than a millisecond, so 0 has to count as an answer.
    EXPECT_GE(PingHost(host, 1000), 0) << ToUtf8(host);
  }
}

// Seams that stand for the resolver and the echo call; they record what they were asked.
struct FakeNetwork {
  // The seams are plain function pointers and cannot carry an object, so what they record is
  // static. It outlives a test and must be reset before the next one.
  static inline std::string lookedUp;
  static inline DWORD destination = 0;
  static inline int echoCalls = 0;
  static inline USHORT replySize = 4;
  static inline bool replyWithProcessId = true;

  static void Reset() {
    lookedUp.clear();
    destination = 0;
    echoCalls = 0;
    replySize = 4;
    replyWithProcessId = true;
  }
  static hostent* WINAPI NoHost(const char* name) {
    lookedUp = name;
    return nullptr;
  }
  static hostent* WINAPI TwoAddresses(const char* name) {
    lookedUp = name;
    // The caller reads the entry after this function has returned, so the addresses, the list and
    // the entry itself must be static. The null pointer ends the list.
    static in_addr first{};
    static in_addr second{};
    first.s_addr = ::inet_addr("127.0.0.2");
    second.s_addr = ::inet_addr("127.0.0.3");
    static char* list[] = {reinterpret_cast<char*>(&first), reinterpret_cast<char*>(&second),
                           nullptr};
    static hostent entry{};
    entry.h_addrtype = AF_INET;
    entry.h_length = 4;
    entry.h_addr_list = list;
    return &entry;
  }
  static DWORD WINAPI NoReply(HANDLE, DWORD to, void*, WORD, void*, void*, DWORD, DWORD) {
    destination = to;
    ++echoCalls;
    return 0;
  }
  static DWORD WINAPI Reply(HANDLE, DWORD to, void* data, WORD size, void*, void* buffer,
                            DWORD bufferSize, DWORD) {
    destination = to;
    ++echoCalls;
    EXPECT_EQ(size, 4);
    // The buffer must have room for the reply record and the four echoed bytes, which are placed
    // directly behind it.
    EXPECT_GE(bufferSize, sizeof(ICMP_ECHO_REPLY) + 4);
    auto* reply = static_cast<ICMP_ECHO_REPLY*>(buffer);
    auto* payload = static_cast<char*>(buffer) + sizeof(ICMP_ECHO_REPLY);
    std::memcpy(payload, data, 4);
    // Flipping bits of the first byte makes the payload differ from what was sent, whatever the
    // process ID is.
    if (!replyWithProcessId) payload[0] ^= 0x5A;
    reply->Data = payload;
    reply->DataSize = replySize;
    reply->RoundTripTime = 7;
    return 1;
  }
};

class PingSeamTest : public ::testing::Test {
 protected:
  void SetUp() override { FakeNetwork::Reset(); }
};

TEST_F(PingSeamTest, NameThatDoesNotResolve) {
  PingSeams seams;
  seams.resolve = &FakeNetwork::NoHost;
  seams.sendEcho = &FakeNetwork::Reply;
  // The lookup must receive the bare server name, and a failed lookup must end the ping before an
  // echo is sent.
  EXPECT_EQ(PingHostWith(u"\\\\updates\\share", 500, seams), kPingNoAddress);
  EXPECT_EQ(FakeNetwork::lookedUp, "updates");
  EXPECT_EQ(FakeNetwork::echoCalls, 0);
}

TEST_F(PingSeamTest, DottedAddressNeedsNoLookupAndAllOnesIsNeverProbed) {
  PingSeams seams;
  seams.resolve = &FakeNetwork::NoHost;
  seams.sendEcho = &FakeNetwork::Reply;
  // The 7 is the round trip time that the fake reply reports, so the result comes straight from
  // the reply record.
  EXPECT_EQ(PingHostWith(u"127.0.0.4", 500, seams), 7);
  EXPECT_EQ(FakeNetwork::lookedUp, "");
  EXPECT_EQ(FakeNetwork::destination, ::inet_addr("127.0.0.4"));
  FakeNetwork::Reset();
  // inet_addr returns the same value for this address as for text it cannot parse, so the name
  // goes on to the resolver, which finds nothing. The reset above clears the count left by the
  // first ping.
  EXPECT_EQ(PingHostWith(u"255.255.255.255", 500, seams), kPingNoAddress);
  EXPECT_EQ(FakeNetwork::echoCalls, 0);
}

TEST_F(PingSeamTest, LastAddressOfTheLookupIsProbed) {
  PingSeams seams;
  seams.resolve = &FakeNetwork::TwoAddresses;
  seams.sendEcho = &FakeNetwork::NoReply;
  EXPECT_EQ(PingHostWith(u"updates", 500, seams), kPingNoReply);
  EXPECT_EQ(FakeNetwork::destination, ::inet_addr("127.0.0.3"));
}

TEST_F(PingSeamTest, ReplyChecks) {
  PingSeams seams;
  seams.sendEcho = &FakeNetwork::Reply;
  // The payload bytes are right in this case, so the size alone causes the error. It is set back
  // to 4 below, because the size is checked before the contents.
  FakeNetwork::replySize = 3;
  EXPECT_EQ(PingHostWith(u"127.0.0.1", 500, seams), kPingWrongDataSize);
  FakeNetwork::replySize = 4;
  FakeNetwork::replyWithProcessId = false;
  EXPECT_EQ(PingHostWith(u"127.0.0.1", 500, seams), kPingWrongData);
}

TEST_F(PingSeamTest, MissingIcmpLibrary) {
  PingSeams seams;
  seams.sendEcho = &FakeNetwork::Reply;
  seams.icmpLibrary = L"nomiku_no_such_icmp.dll";
  // The echo function is supplied by the seam, yet the library must still load, since the handle
  // functions come from it.
  EXPECT_EQ(PingHostWith(u"127.0.0.1", 500, seams), kPingNoIcmp);
  EXPECT_EQ(FakeNetwork::echoCalls, 0);
}

TEST(UpdateScriptFileTest, ConsoleCodePageWithCrLfAndNoByteOrderMark) {
  if (::GetOEMCP() != 437) GTEST_SKIP() << "the expected bytes are those of code page 437";
  const std::u16string path = MakeTempFileName(u"nomiku_script_", u".bat");
  std::string script;
  ASSERT_TRUE(
      ScriptFileBytes({u":LOOP", u"copy C:\\caf\u00e9\\a.exe C:\\b.exe /Y", u"exit"}, &script));
  ASSERT_TRUE(SaveNewScriptBytes(path, script));
  std::ifstream in(ToUtf8(path).c_str(), std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  in.close();
  ::DeleteFileW(WidePtr(path));
  EXPECT_EQ(bytes, std::string(":LOOP\r\ncopy C:\\caf\x82\\a.exe C:\\b.exe /Y\r\nexit\r\n"));
  // A line that the console code page cannot hold is never written.
  EXPECT_FALSE(ScriptFileBytes({u"del C:\\\u65e5\\a.exe"}, &script));
  EXPECT_EQ(::GetFileAttributesW(WidePtr(path)), INVALID_FILE_ATTRIBUTES);
}

TEST(UpdateScriptFileTest, UnwritablePathFails) {
  EXPECT_FALSE(SaveNewScriptBytes(u"C:\\nomiku_no_such_dir\\x\\y.bat", "exit\r\n"));
}

// A script is only ever written into a file of its own: an existing file of the name (planted,
// or left behind) is neither used nor changed.
TEST(UpdateScriptFileTest, NewScriptNeverReusesAFile) {
  const std::u16string path = MakeTempFileName(u"nomiku_script_", u".bat");
  ASSERT_TRUE(SaveNewScriptBytes(path, "exit\r\n"));
  EXPECT_FALSE(SaveNewScriptBytes(path, "del C:\\x\r\n"));
  std::string bytes;
  EXPECT_TRUE(ReadSmallFile(path, 100, &bytes));
  EXPECT_EQ(bytes, "exit\r\n");
  EXPECT_FALSE(ReadSmallFile(path, 3, &bytes));  // larger than the limit
  ::DeleteFileW(WidePtr(path));
}

uint64_t ThisMomentFileTime() {
  FILETIME now = {};
  ::GetSystemTimeAsFileTime(&now);
  return (static_cast<uint64_t>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
}

// The files by which program and script see each other.
TEST(UpdateGuardTest, ScriptMarkerAndProgramLock) {
  const std::u16string lock = MakeTempFileName(u"nomiku_lock_", u".run");
  // A marker naming a running command interpreter: an update is running.
  std::u16string commandLine = u"cmd.exe /c ping -n 30 127.0.0.1 > nul";
  STARTUPINFOW startup = {};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process = {};
  ASSERT_TRUE(::CreateProcessW(nullptr, reinterpret_cast<wchar_t*>(commandLine.data()), nullptr,
                               nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr, &startup,
                               &process));
  const uint64_t created = ThisProcessCreationTime();
  ASSERT_NE(created, 0u);
  const uint64_t interpreterCreated = ProcessCreationTime(process.hProcess);
  ASSERT_NE(interpreterCreated, 0u);
  ASSERT_TRUE(WriteScriptMarker(lock, process.dwProcessId, interpreterCreated));
  EXPECT_TRUE(StartedDuringUpdate(lock, created));
  EXPECT_TRUE(StartedDuringUpdate(lock, created + 1000000000ull));  // also for a later start
  // The same number with another creation time: the number was taken by another interpreter.
  ASSERT_TRUE(WriteScriptMarker(lock, process.dwProcessId, interpreterCreated + 1));
  EXPECT_FALSE(StartedDuringUpdate(lock, created));
  EXPECT_EQ(::GetFileAttributesW(WidePtr(lock)), INVALID_FILE_ATTRIBUTES);
  ASSERT_TRUE(WriteScriptMarker(lock, process.dwProcessId, interpreterCreated));
  ::TerminateProcess(process.hProcess, 1);
  ::WaitForSingleObject(process.hProcess, 10000);
  ::CloseHandle(process.hThread);
  ::CloseHandle(process.hProcess);
  // Its process has ended without marking the end: no update, and the marker is removed.
  EXPECT_FALSE(StartedDuringUpdate(lock, created));
  EXPECT_EQ(::GetFileAttributesW(WidePtr(lock)), INVALID_FILE_ATTRIBUTES);
  // A marker naming a process that is not the interpreter (its number taken since).
  ASSERT_TRUE(WriteScriptMarker(lock, ::GetCurrentProcessId(), created));
  EXPECT_FALSE(StartedDuringUpdate(lock, created));
  EXPECT_FALSE(StartedDuringUpdate(lock, created));

  // The end marked by the script's line: a start made before that moment, or just after it,
  // was made during the update, a start made later was not. (That the program the script starts
  // again is not such a start, as the interpreter's child, the end-to-end test shows.)
  const std::u16string script = MakeTempFileName(u"nomiku_mark_", u".bat");
  ASSERT_TRUE(SaveNewScriptBytes(
      script, ToUtf8(u"@echo done>> " + ScriptPathArgument(lock) + u"\r\n@exit\r\n")));
  const auto markEnd = [&lock, &script](uint32_t scriptProcess, uint64_t* before, uint64_t* after) {
    ::DeleteFileW(WidePtr(lock));
    ASSERT_TRUE(WriteScriptMarker(lock, scriptProcess, 0));
    *before = ThisMomentFileTime();
    std::u16string command = u"cmd.exe /d /c " + ScriptPathArgument(script);
    ASSERT_EQ(RunProcess(command, 0, true, u""), 0);
    *after = ThisMomentFileTime();
  };
  constexpr uint64_t kSecond = 10000000;  // file-time units
  uint64_t before = 0;
  uint64_t after = 0;
  markEnd(4242, &before, &after);
  EXPECT_TRUE(StartedDuringUpdate(lock, created));
  EXPECT_TRUE(StartedDuringUpdate(lock, before));
  EXPECT_TRUE(StartedDuringUpdate(lock, after + kSecond));
  EXPECT_FALSE(StartedDuringUpdate(lock, after + 3 * kSecond));
  EXPECT_NE(::GetFileAttributesW(WidePtr(lock)), INVALID_FILE_ATTRIBUTES);  // the mark stays
  // Without the script's number only a start made before the end counts.
  markEnd(1, &before, &after);
  EXPECT_TRUE(StartedDuringUpdate(lock, before));
  EXPECT_FALSE(StartedDuringUpdate(lock, after));
  // An end mark dated in the future (the clock was set back since) counts for nothing.
  markEnd(4242, &before, &after);
  {
    const UniqueHandle file(::CreateFileW(WidePtr(lock), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ,
                                          nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    const uint64_t future = after + 3600 * kSecond;
    FILETIME time = {static_cast<DWORD>(future), static_cast<DWORD>(future >> 32)};
    ASSERT_TRUE(::SetFileTime(file.get(), nullptr, nullptr, &time));
  }
  EXPECT_FALSE(StartedDuringUpdate(lock, before));
  EXPECT_EQ(::GetFileAttributesW(WidePtr(lock)), INVALID_FILE_ATTRIBUTES);
  ::DeleteFileW(WidePtr(script));
  ::DeleteFileW(WidePtr(lock));

  // The program's lock: created exclusively, undeletable while held, gone when closed.
  {
    UniqueHandle programLock = CreateProgramLock(lock);
    ASSERT_NE(programLock.get(), INVALID_HANDLE_VALUE);
    EXPECT_EQ(CreateProgramLock(lock).get(), INVALID_HANDLE_VALUE);
    EXPECT_FALSE(::DeleteFileW(WidePtr(lock)));
    EXPECT_NE(::GetFileAttributesW(WidePtr(lock)), INVALID_FILE_ATTRIBUTES);
  }
  EXPECT_EQ(::GetFileAttributesW(WidePtr(lock)), INVALID_FILE_ATTRIBUTES);
}

DWORD WINAPI TryInstallationMutex(void* result) {
  InstallationMutex second(u"C:\\NOMIKU_TEST\\NOMIKU.EXE");
  *static_cast<bool*>(result) = second.Acquire(200);
  return 0;
}

TEST(UpdateGuardTest, InstallationMutexIsHeldByOneAtATime) {
  InstallationMutex first(u"C:\\NOMIKU_TEST\\NOMIKU.EXE");
  ASSERT_TRUE(first.Acquire(0));
  bool otherGot = true;
  // A mutex is owned by a thread: another thread stands for another start.
  HANDLE thread = ::CreateThread(nullptr, 0, TryInstallationMutex, &otherGot, 0, nullptr);
  ASSERT_NE(thread, nullptr);
  ::WaitForSingleObject(thread, INFINITE);
  ::CloseHandle(thread);
  EXPECT_FALSE(otherGot);
}

TEST(UpdateCheckTest, WithoutConfiguredServerNothingHappens) {
  const UpdateSourceSettings& site = BuiltInUpdateSource();
  if (!site.primaryServer.empty() || !site.fallbackServer.empty()) {
    GTEST_SKIP() << "this build has an update server";
  }
  EXPECT_EQ(GetUpdateFolder(), u"");
  EXPECT_FALSE(CheckAndStartUpdate(kUpdatePackageFolder, true, true));
}

}  // namespace
}  // namespace nomiku
