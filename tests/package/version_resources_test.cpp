// Reads back what the build wrote into the binaries beside this test: the version information of
// Nomiku.exe and Vexal.dll (through the version API, as Explorer does), the application manifest
// and the program icon of Nomiku.exe.
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "product_names.h"

namespace {

std::wstring BesideThisTest(const wchar_t* name) {
  wchar_t path[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring folder(path);
  return folder.substr(0, folder.find_last_of(L'\\') + 1) + name;
}

// Cuts each character down to a char, so only ASCII text comes through unchanged.
std::string Narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

// Owns a copy of one file's version block. An empty block means it could not be read, and both
// readers then answer "". VerQueryValueW returns pointers into the block, so the readers hand out
// strings of their own instead.
struct VersionInfo {
  std::vector<unsigned char> block;

  explicit VersionInfo(const std::wstring& path) {
    DWORD handle = 0;
    const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &handle);
    if (size == 0) return;
    block.resize(size);
    // The block already has its full size here, so it is emptied again to make a failed read look
    // like missing version information.
    if (!GetFileVersionInfoW(path.c_str(), 0, size, block.data())) block.clear();
  }
  std::string Fixed() {
    VS_FIXEDFILEINFO* info = nullptr;
    UINT length = 0;
    if (block.empty() ||
        !VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&info), &length))
      return "";
    return std::to_string(HIWORD(info->dwFileVersionMS)) + "." +
           std::to_string(LOWORD(info->dwFileVersionMS)) + "." +
           std::to_string(HIWORD(info->dwFileVersionLS)) + "." +
           std::to_string(LOWORD(info->dwFileVersionLS));
  }
  std::string Text(const wchar_t* key) {
    wchar_t* value = nullptr;
    UINT length = 0;
    // The string table is addressed by language and code page in hexadecimal: 0411 is Japanese,
    // 04B0 is 1200, Unicode. Strings stored under another pair are not found.
    const std::wstring query = std::wstring(L"\\StringFileInfo\\041104B0\\") + key;
    if (block.empty() ||
        !VerQueryValueW(block.data(), query.c_str(), reinterpret_cast<void**>(&value), &length))
      return "";
    return Narrow(std::wstring(value));
  }
};

TEST(VersionResourcesTest, BothBinariesCarryTheBuildsVersionAndMaker) {
  for (const wchar_t* file : {L"" NOMIKU_PROGRAM_FILE, L"" NOMIKU_LIBRARY_FILE}) {
    SCOPED_TRACE(Narrow(file));
    VersionInfo info(BesideThisTest(file));
    ASSERT_FALSE(info.block.empty());
    // The fixed version always has four parts, so the three-part version text needs ".0" to match.
    EXPECT_EQ(info.Fixed(), NOMIKU_VERSION_TEXT ".0");
    EXPECT_EQ(info.Text(L"FileVersion"), NOMIKU_VERSION_TEXT);
    EXPECT_EQ(info.Text(L"ProductVersion"), NOMIKU_VERSION_TEXT);
    EXPECT_EQ(info.Text(L"CompanyName"), NOMIKU_MAKER);
    EXPECT_EQ(info.Text(L"ProductName"), "Nomiku");
    EXPECT_EQ(info.Text(L"OriginalFilename"), Narrow(file));
  }
  EXPECT_EQ(VersionInfo(BesideThisTest(L"" NOMIKU_PROGRAM_FILE)).Text(L"FileDescription"),
            "Nomiku scientific calculator");
  EXPECT_EQ(VersionInfo(BesideThisTest(L"" NOMIKU_LIBRARY_FILE)).Text(L"FileDescription"),
            "Vexal expression library");
}

// Resource types, spelled as wide-character names: 24 is RT_MANIFEST, 14 RT_GROUP_ICON.
struct ModuleDeleter {
  void operator()(HMODULE module) const { FreeLibrary(module); }
};
using ModuleHandle = std::unique_ptr<std::remove_pointer_t<HMODULE>, ModuleDeleter>;

// Maps the file for its resources only: no code of it runs and its imports are not loaded. The
// handle is null when loading fails, so callers assert it first.
ModuleHandle LoadAsData(const std::wstring& path) {
  return ModuleHandle(LoadLibraryExW(path.c_str(), nullptr,
                                     LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE));
}

// Copies the resource's bytes, which therefore outlive the module. The length comes from the
// resource, not from a terminator, so binary data with zero bytes stays whole; a missing resource
// gives "".
std::string Resource(HMODULE module, LPCWSTR name, LPCWSTR type) {
  HRSRC found = FindResourceW(module, name, type);
  if (!found) return "";
  HGLOBAL loaded = LoadResource(module, found);
  const char* data = static_cast<const char*>(LockResource(loaded));
  return data ? std::string(data, SizeofResource(module, found)) : "";
}

TEST(VersionResourcesTest, ProgramManifestAsksForNoElevationAndNamesWindows7To11) {
  ModuleHandle program = LoadAsData(BesideThisTest(L"" NOMIKU_PROGRAM_FILE));
  ASSERT_TRUE(program);
  const std::string manifest = Resource(program.get(), MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
  ASSERT_FALSE(manifest.empty());
  EXPECT_NE(manifest.find(R"(level="asInvoker")"), std::string::npos);
  EXPECT_NE(manifest.find(R"(name="Microsoft.Windows.Common-Controls" version="6.0.0.0")"),
            std::string::npos);
  EXPECT_NE(manifest.find(R"(version=")" NOMIKU_VERSION_TEXT R"(.0")"), std::string::npos);
  // Looked for in two pieces because the tag may carry attributes, such as a namespace, before its
  // ">".
  EXPECT_NE(manifest.find("<dpiAware"), std::string::npos);
  EXPECT_NE(manifest.find(">true</dpiAware>"), std::string::npos);
  for (const char* windows : {"35138b9a-5d96-4fbd-8e2d-a2440225f93a",     // 7
                              "4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38",     // 8
                              "1f676c76-80e1-4239-95bb-83d0f6d0da78",     // 8.1
                              "8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a"}) {  // 10 and 11
    EXPECT_NE(manifest.find(windows), std::string::npos) << windows;
  }
  // The library is loaded by the program and has no manifest of its own.
  ModuleHandle library = LoadAsData(BesideThisTest(L"" NOMIKU_LIBRARY_FILE));
  ASSERT_TRUE(library);
  // A DLL's manifest has ID 2 by convention, where a program's has ID 1.
  EXPECT_TRUE(Resource(library.get(), MAKEINTRESOURCEW(2), MAKEINTRESOURCEW(24)).empty());
}

#pragma pack(push, 2)
// One entry of an icon group as stored in the resource, 14 bytes. Without the packing of 2 the
// compiler would pad it to 16, and the size check and every entry after the first would be off.
struct IconDirectoryEntry {
  BYTE width, height, colors, reserved;
  WORD planes, bit_count;
  DWORD bytes;
  WORD id;
};
#pragma pack(pop)

TEST(VersionResourcesTest, ProgramIconHoldsEverySizeWindowsAsksFor) {
  ModuleHandle program = LoadAsData(BesideThisTest(L"" NOMIKU_PROGRAM_FILE));
  ASSERT_TRUE(program);
  const std::string group = Resource(program.get(), MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(14));
  ASSERT_GE(group.size(), 6u);
  // The count is the third WORD of the 6-byte header, hence offset 4; the size assertion before it
  // keeps this read in bounds.
  const WORD count = *reinterpret_cast<const WORD*>(group.data() + 4);
  // With 8 images this is 6 + 8 * 14 = 118 bytes.
  ASSERT_EQ(group.size(), 6u + count * sizeof(IconDirectoryEntry));
  std::set<int> sizes;
  for (WORD i = 0; i < count; ++i) {
    IconDirectoryEntry entry;
    memcpy(&entry, group.data() + 6 + i * sizeof(entry), sizeof(entry));
    // A BYTE cannot hold 256, so the format stores that size as 0.
    sizes.insert(entry.width == 0 ? 256 : entry.width);
    EXPECT_EQ(entry.width, entry.height);
    EXPECT_EQ(entry.bit_count, 32);
  }
  EXPECT_EQ(sizes, (std::set<int>{16, 20, 24, 32, 40, 48, 64, 256}));
  // What the window class and the shell load.
  EXPECT_NE(LoadImageW(program.get(), MAKEINTRESOURCEW(1), IMAGE_ICON, 16, 16, 0), nullptr);
}

}  // namespace
