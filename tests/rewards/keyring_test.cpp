// The reward account's token in a real desktop keyring: run by run_with_keyring.sh inside a
// private D-Bus session with a gnome-keyring-daemon and an unlocked login keyring made for the
// test. It fails, rather than skips, when no keyring answers, so that it always tests the keyring.
// What the keyring holds is read back with secret-tool, a reader of its own.
#include <gmock/gmock.h>

#include <cstdio>

#include "platform/core/prefs.h"
#include "platform/credentials/credentials.h"
#include "rewards/RewardToken.h"
#include "support/engine_fixture.h"

namespace {

using namespace engine;

class KeyringTest : public testing_support::EngineTest {
  protected:
    /// What the keyring holds for this data directory, through secret-tool; nothing when none.
    std::optional<std::string> inKeyring() const {
        std::string cmd = "secret-tool lookup application varnok data-dir '" + dir.path() +
                          "' key myToken 2>/dev/null";
        FILE* p = popen(cmd.c_str(), "r");
        if (!p) return std::nullopt;
        std::string out;
        char buf[256];
        while (size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
        int status = pclose(p);
        if (status != 0) return std::nullopt;
        return out;
    }
};

TEST_F(KeyringTest, TheTokenLivesInTheKeyringOnlyAndSignOutRemovesIt) {
    ASSERT_EQ(Credentials::storeKind(), "keyring") << "no keyring answered the test";
    EXPECT_TRUE(log::capturedLine("Credential store: the desktop keyring (Secret Service)"));

    RewardToken::store("tok-in-keyring");
    EXPECT_EQ(inKeyring(), "tok-in-keyring");
    EXPECT_FALSE(Storage::fileExists(Credentials::filePath()));
    EXPECT_FALSE(Prefs::hasKey("myToken"));

    restartProgram();  // a new run finds it there
    EXPECT_EQ(RewardToken::read(), "tok-in-keyring");

    RewardToken::clear();
    EXPECT_EQ(inKeyring(), std::nullopt);
    restartProgram();
    EXPECT_EQ(RewardToken::read(), "");
    for (const std::string& line : log::captured())
        EXPECT_EQ(line.find("tok-in"), std::string::npos) << line;
}

TEST_F(KeyringTest, ATokenInThePreferencesMovesIntoTheKeyringOnFirstRead) {
    Prefs::setString("myToken", "tok-from-prefs");
    EXPECT_EQ(RewardToken::read(), "tok-from-prefs");
    EXPECT_FALSE(Prefs::hasKey("myToken"));
    EXPECT_EQ(inKeyring(), "tok-from-prefs");
    EXPECT_FALSE(Storage::fileExists(Credentials::filePath()));
    restartProgram();
    EXPECT_EQ(RewardToken::read(), "tok-from-prefs");
    // Sign-out clears both stores, also a copy an older build wrote again.
    Prefs::setString("myToken", "tok-from-prefs");
    RewardToken::clear();
    EXPECT_FALSE(Prefs::hasKey("myToken"));
    EXPECT_EQ(inKeyring(), std::nullopt);
}

}  // namespace
