// Starts a Nomiku.exe given by path, as a user would, computes one assignment in its window and
// closes it. Exit code 0 when the answer and the list entry are right and the program ended with
// exit code 0; the settings go to the APPDATA folder this program runs with.
//   compute_check.exe <path of Nomiku.exe>
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/window/control_ids.h"
#include "tests/e2e/nomiku_driver.h"

using nomiku::e2e::MainWindow;
using nomiku::e2e::NomikuProcess;
using nomiku::e2e::WaitUntil;

namespace {

int Fail(const char* what) {
  std::fprintf(stderr, "compute_check: %s\n", what);
  return 1;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 2) return Fail("usage: compute_check.exe <Nomiku.exe>");
  wchar_t appdata[MAX_PATH] = {};
  if (!GetEnvironmentVariableW(L"APPDATA", appdata, MAX_PATH)) return Fail("no APPDATA");
  NomikuProcess process(argv[1], appdata);
  if (!process.Started()) return Fail("the program did not start");
  HWND handle = process.WaitForMainWindow();
  if (!handle) return Fail("no main window");
  MainWindow window(handle);
  window.Type(L"x = 2^10+sqrt(16)");
  window.PressEnter();
  if (!WaitUntil([&] { return window.Text(nomiku::kIdEditAns) == L"1,028"; }))
    return Fail("the answer is not 1,028");
  if (window.ListItems() != std::vector<std::wstring>{L"x=1028"}) return Fail("no entry x=1028");
  PostMessageW(handle, WM_CLOSE, 0, 0);
  const auto code = process.WaitForExit();
  if (!code) return Fail("the program did not end");
  if (*code != 0) return Fail("the program ended with an exit code other than 0");
  std::puts("computed 2^10+sqrt(16) = 1,028");
  return 0;
}
