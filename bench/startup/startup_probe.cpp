// Measures the time from process creation to the first visible top-level window of each
// program given, alternating between them, and prints each run and the medians:
//   startup_probe <repetitions> <program.exe> [<program.exe>...]
// The first program is the yardstick; the ratio of each other one's median to its median is
// printed last. Each program is closed through WM_CLOSE once its window is visible. The
// programs get a fresh APPDATA folder (under the temporary folder) for the run. A program given
// as "<program.exe>?<settings.ini>" finds a copy of that settings file as its Nomiku.ini before
// each of its starts (the others find none), so that a start with many values can be set
// beside one with none.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "product_names.h"

namespace {

struct WindowSearch {
  DWORD process_id;
  HWND found;
};

BOOL CALLBACK FindVisibleWindow(HWND window, LPARAM param) {
  auto* search = reinterpret_cast<WindowSearch*>(param);
  DWORD process_id = 0;
  GetWindowThreadProcessId(window, &process_id);
  if (process_id != search->process_id || !IsWindowVisible(window)) return TRUE;
  search->found = window;
  return FALSE;
}

double Milliseconds(LARGE_INTEGER from, LARGE_INTEGER to) {
  LARGE_INTEGER frequency;
  QueryPerformanceFrequency(&frequency);
  return static_cast<double>(to.QuadPart - from.QuadPart) * 1000.0 /
         static_cast<double>(frequency.QuadPart);
}

// One start: milliseconds until the window is visible, or a negative number on failure.
double TimeOneStart(const std::wstring& program) {
  std::wstring command = L"\"" + program + L"\"";
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  // The two moments also go to the debugger output, to line them up with a Wine trace
  // (WINEDEBUG=+timestamp,+loaddll,+debugstr).
  OutputDebugStringW((L"startup_probe: starting " + program).c_str());
  LARGE_INTEGER start;
  QueryPerformanceCounter(&start);
  if (!CreateProcessW(program.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &process)) {
    std::fwprintf(stderr, L"cannot start %ls (error %lu)\n", program.c_str(), GetLastError());
    return -1;
  }
  CloseHandle(process.hThread);
  WindowSearch search{process.dwProcessId, nullptr};
  double elapsed = -1;
  for (;;) {
    EnumWindows(FindVisibleWindow, reinterpret_cast<LPARAM>(&search));
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    if (search.found) {
      elapsed = Milliseconds(start, now);
      OutputDebugStringW(L"startup_probe: window visible");
      break;
    }
    if (Milliseconds(start, now) > 30000 || WaitForSingleObject(process.hProcess, 0) == 0) {
      std::fwprintf(stderr, L"%ls showed no window\n", program.c_str());
      break;
    }
    Sleep(1);
  }
  if (search.found) PostMessageW(search.found, WM_CLOSE, 0, 0);
  if (WaitForSingleObject(process.hProcess, 10000) != WAIT_OBJECT_0) {
    TerminateProcess(process.hProcess, 3);
    WaitForSingleObject(process.hProcess, 5000);
  }
  CloseHandle(process.hProcess);
  return elapsed;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  if (n == 0) return 0;
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

std::wstring FileName(const std::wstring& path) {
  const size_t slash = path.find_last_of(L"\\/");
  return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

// One program to start, with the settings file it starts from (none when empty).
struct Entry {
  std::wstring program;
  std::wstring settings;
  std::wstring Label() const {
    return settings.empty() ? FileName(program) : FileName(program) + L"+" + FileName(settings);
  }
};

Entry ParseEntry(const std::wstring& argument) {
  const size_t mark = argument.find(L'?');
  if (mark == std::wstring::npos) return {argument, {}};
  return {argument.substr(0, mark), argument.substr(mark + 1)};
}

// Puts the entry's settings file (or none) where the program reads it.
void PrepareSettings(const Entry& entry, const std::wstring& appdata) {
  const std::wstring folder = appdata + L"\\" NOMIKU_MAKER_FOLDER;
  const std::wstring target = folder + L"\\" NOMIKU_PROGRAM_BASE_NAME ".ini";
  CreateDirectoryW(folder.c_str(), nullptr);
  DeleteFileW((target + L".bak").c_str());
  DeleteFileW((target + L".lock").c_str());
  if (entry.settings.empty()) {
    DeleteFileW(target.c_str());
  } else {
    CopyFileW(entry.settings.c_str(), target.c_str(), FALSE);
  }
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 3) {
    std::fwprintf(stderr, L"usage: startup_probe <repetitions> <program.exe>...\n");
    return 2;
  }
  const int repetitions = std::max(1, _wtoi(argv[1]));
  std::vector<Entry> programs;
  for (int i = 2; i < argc; ++i) programs.push_back(ParseEntry(argv[i]));

  // A fresh APPDATA for the programs, so that no earlier settings take part.
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  const std::wstring appdata =
      std::wstring(temp) + L"startup_probe_" + std::to_wstring(GetCurrentProcessId());
  CreateDirectoryW(appdata.c_str(), nullptr);
  SetEnvironmentVariableW(L"APPDATA", appdata.c_str());

  // One start of each first, unmeasured: the files are then in the cache for every run.
  for (const Entry& entry : programs) {
    PrepareSettings(entry, appdata);
    TimeOneStart(entry.program);
  }

  std::vector<std::vector<double>> times(programs.size());
  for (int run = 0; run < repetitions; ++run) {
    // Alternate the order, so that neither program always follows the other.
    for (size_t k = 0; k < programs.size(); ++k) {
      const size_t i = run % 2 ? programs.size() - 1 - k : k;
      PrepareSettings(programs[i], appdata);
      const double ms = TimeOneStart(programs[i].program);
      if (ms < 0) return 1;
      times[i].push_back(ms);
      std::wprintf(L"run %2d  %-32ls %8.1f ms\n", run + 1, programs[i].Label().c_str(), ms);
    }
  }
  std::wprintf(L"\n");
  const double yardstick = Median(times[0]);
  for (size_t i = 0; i < programs.size(); ++i) {
    std::wprintf(L"median  %-32ls %8.1f ms  (%d runs)\n", programs[i].Label().c_str(),
                 Median(times[i]), repetitions);
  }
  for (size_t i = 1; i < programs.size(); ++i) {
    std::wprintf(L"ratio   %ls / %ls = %.2f\n", programs[i].Label().c_str(),
                 programs[0].Label().c_str(), Median(times[i]) / yardstick);
  }
  // A start with a settings file against the same program's start without one.
  for (size_t i = 0; i < programs.size(); ++i) {
    if (programs[i].settings.empty()) continue;
    for (size_t j = 0; j < programs.size(); ++j) {
      if (programs[j].settings.empty() && programs[j].program == programs[i].program) {
        std::wprintf(L"ratio   %ls / %ls = %.2f\n", programs[i].Label().c_str(),
                     programs[j].Label().c_str(), Median(times[i]) / Median(times[j]));
      }
    }
  }
  std::fflush(stdout);
  // What Nomiku.exe wrote goes with the folder.
  PrepareSettings({}, appdata);
  RemoveDirectoryW((appdata + L"\\" NOMIKU_MAKER_FOLDER).c_str());
  RemoveDirectoryW(appdata.c_str());
  return 0;
}
