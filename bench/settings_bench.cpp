// The settings file with many user-defined values, side by side in one run: reading the file
// and the list at start with 10,000 values and with none, and saving one change (the whole
// read-merge-write cycle under the file's lock, with its flush) with 10,000 values. Prints the
// median of each and the ratio of the two starts; also built for Windows, to run under Wine.
//   settings_bench [values] [repetitions] [folder]   (default 10000, 21, the temporary folder)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/core/user_value_list.h"
#include "app/core/user_value_merge.h"
#include "common/settings/mem_ini_file.h"

namespace {

using Clock = std::chrono::steady_clock;

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

double MillisecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// A settings file as the window writes it, with `count` values and the window's own keys.
void WriteSettings(const std::filesystem::path& path, int count) {
  std::string text =
      "[Theme]\r\nThemeID=0\r\n[userValList]\r\nCount=" + std::to_string(count) + "\r\n";
  for (int i = 0; i < count; ++i) {
    text += std::to_string(i) + "=value" + std::to_string(i) + "," +
            std::to_string(i * 1.000123456789) + "\r\n";
  }
  text += "[Option]\r\nStayOnTop=0\r\n[FormMain]\r\nLeft=52\r\nTop=47\r\n";
  std::ofstream(path, std::ios::binary) << text;
}

// What the window does at start with the settings file: the store and the list.
double TimeStart(const std::filesystem::path& path, size_t expected) {
  const Clock::time_point start = Clock::now();
  nomiku::MemIniFile ini(path.u16string(), nomiku::MemIniFile::DamageCheck{u"userValList"});
  nomiku::UserValueList list;
  list.LoadUserValues(ini, u'.');
  const double ms = MillisecondsSince(start);
  if (list.size() != expected) std::fprintf(stderr, "read %zu values\n", list.size());
  return ms;
}

}  // namespace

int main(int argc, char** argv) {
  const int values = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10000;
  const int repetitions = argc > 2 ? std::max(1, std::atoi(argv[2])) : 21;
  const std::filesystem::path folder =
      (argc > 3 ? std::filesystem::path(argv[3]) : std::filesystem::temp_directory_path()) /
      "nomiku-settings-bench";
  std::filesystem::create_directories(folder);
  const std::filesystem::path full = folder / "full.ini";
  const std::filesystem::path empty = folder / "empty.ini";
  WriteSettings(full, values);
  WriteSettings(empty, 0);

  std::vector<double> full_starts, empty_starts, saves;
  TimeStart(full, values);  // once unmeasured: the file is in the cache for every run
  for (int run = 0; run < repetitions; ++run) {
    // Alternate, so that neither always follows the other.
    if (run % 2) {
      full_starts.push_back(TimeStart(full, values));
      empty_starts.push_back(TimeStart(empty, 0));
    } else {
      empty_starts.push_back(TimeStart(empty, 0));
      full_starts.push_back(TimeStart(full, values));
    }
  }
  // A window with the 10,000 values stores one and saves it, as after each Enter.
  nomiku::MemIniFile ini(full.u16string(), nomiku::MemIniFile::DamageCheck{u"userValList"});
  nomiku::UserValueList list;
  list.LoadUserValues(ini, u'.');
  for (int run = 0; run < repetitions; ++run) {
    const Clock::time_point start = Clock::now();
    list.StoreUserValue(u"r" + std::u16string(1, static_cast<char16_t>(u'a' + run % 26)), run,
                        u'.');
    if (!nomiku::SaveUserValuesMerged(ini, list)) std::fprintf(stderr, "save failed\n");
    saves.push_back(MillisecondsSince(start));
  }

  const double full_ms = Median(full_starts), empty_ms = Median(empty_starts);
  std::printf("median  start, %5d values  %8.2f ms  (%d runs)\n", values, full_ms, repetitions);
  std::printf("median  start,     0 values  %8.2f ms  (%d runs)\n", empty_ms, repetitions);
  std::printf("median  save of one change   %8.2f ms  (%d runs, %d values)\n", Median(saves),
              repetitions, values);
  std::printf("largest save of one change   %8.2f ms\n",
              *std::max_element(saves.begin(), saves.end()));
  std::printf("start difference             %8.2f ms\n", full_ms - empty_ms);
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
  return 0;
}
