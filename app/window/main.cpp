// Entry point of Nomiku.exe.
#include <windows.h>

#include "app/window/startup.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) { return nomiku::RunNomiku(); }
