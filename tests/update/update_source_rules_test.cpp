// Choosing the update folder from the site's servers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/text/wide_text.h"
#include "update/update_source_rules.h"

namespace nomiku {
namespace {

TEST(PingTargetNameTest, ProbesTheServerNameAlone) {
  struct Case {
    std::u16string host, expected;
  };
  const Case cases[] = {
      {u"127.0.0.1", u"127.0.0.1"},        {u"\\\\127.0.0.1\\share\\x\\", u"127.0.0.1"},
      {u"127.0.0.1\\share", u"127.0.0.1"}, {u"localhost\tmore text", u"localhost"},
      {u"\\\\srv\tx\\y", u"srv"},          {u"", u""},
  };
  // Leading backslashes are skipped and the name stops at the first backslash or tab, so "\\srv",
  // a tab and "x\y" give "srv". An empty text stays empty.
  for (const Case& c : cases) EXPECT_EQ(PingTargetName(c.host), c.expected) << ToUtf8(c.host);
}

class ChooseUpdateFolderTest : public ::testing::Test {
 protected:
  // Servers in `reachable` answer; every probe is recorded.
  std::u16string Choose(const UpdateSourceSettings& settings,
                        const std::vector<std::u16string>& reachable) {
    return ChooseUpdateFolder(settings, [&](const std::u16string& host, int timeoutMs) {
      probed.push_back(host);
      EXPECT_EQ(timeoutMs, 500);
      // The comparison is exact, so a server counts as reachable only when its bare name was
      // passed, without backslashes or share.
      for (const auto& server : reachable) {
        if (server == host) return 3;
      }
      // A negative result means no answer; the 3 above stands for a round trip in milliseconds.
      return -20;
    });
  }
  std::vector<std::u16string> probed;
  // Two pairs of server and path, the preferred one first. The paths bring their own leading
  // backslash, so the folder is two backslashes, the server and the path.
  const UpdateSourceSettings site{u"127.0.0.1", u"\\share\\!application\\!latest\\", u"backup",
                                  u"\\pub\\!application\\!latest\\"};
};

TEST_F(ChooseUpdateFolderTest, PrimaryReachableFallbackNotProbed) {
  // The backup would answer as well, so the single recorded probe shows that the search stops at
  // the first success.
  EXPECT_EQ(Choose(site, {u"127.0.0.1", u"backup"}),
            u"\\\\127.0.0.1\\share\\!application\\!latest\\");
  EXPECT_EQ(probed, std::vector<std::u16string>{u"127.0.0.1"});
}

TEST_F(ChooseUpdateFolderTest, FallbackWhenPrimaryDoesNotAnswer) {
  EXPECT_EQ(Choose(site, {u"backup"}), u"\\\\backup\\pub\\!application\\!latest\\");
  EXPECT_EQ(probed, (std::vector<std::u16string>{u"127.0.0.1", u"backup"}));
}

TEST_F(ChooseUpdateFolderTest, NeitherReachable) {
  EXPECT_EQ(Choose(site, {}), u"");
  EXPECT_EQ(probed.size(), 2u);
}

TEST_F(ChooseUpdateFolderTest, UnconfiguredServersAreNeverProbed) {
  // The empty name is listed as reachable on purpose: had it been probed, it would have answered
  // and produced a folder.
  EXPECT_EQ(Choose(UpdateSourceSettings{u"", u"\\share\\", u"", u""}, {u""}), u"");
  EXPECT_TRUE(probed.empty());
  EXPECT_EQ(Choose(UpdateSourceSettings{u"", u"\\share\\", u"backup", u"\\pub\\"}, {u"backup"}),
            u"\\\\backup\\pub\\");
  EXPECT_EQ(probed, std::vector<std::u16string>{u"backup"});
}

}  // namespace
}  // namespace nomiku
