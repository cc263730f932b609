// The owner-only file store of the credentials, and the choice of store with no keyring around.
// The keyring itself is tested against a real one in tests/rewards (keyring_test.cpp).
#include <gmock/gmock.h>
#include <sys/stat.h>

#include <fstream>

#include "platform/credentials/credentials.h"
#include "support/engine_fixture.h"

namespace {

using namespace engine;

class CredentialsTest : public testing_support::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        // As on a machine with no desktop session: no bus, so no keyring to ask.
        unsetenv("DBUS_SESSION_BUS_ADDRESS");
    }
    static unsigned mode(const std::string& path) {
        struct stat sb {};
        return ::stat(path.c_str(), &sb) == 0 ? (sb.st_mode & 0777) : 0;
    }
};

TEST_F(CredentialsTest, WithNoKeyringTheSecretsGoToAnOwnerOnlyFileAndTheLogSaysSoOnly) {
    EXPECT_EQ(Credentials::storeKind(), "file");
    EXPECT_TRUE(log::capturedLine(
        "Credential store: the owner-only file credentials.json in the data directory (no "
        "keyring answers)"));
    EXPECT_FALSE(Credentials::has("myToken"));
    ASSERT_TRUE(Credentials::set("myToken", "tok-Secret-123"));
    EXPECT_EQ(mode(Credentials::filePath()), 0600u);

    // A new run reads it back from the file.
    restartProgram();
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
    EXPECT_EQ(Credentials::get("myToken"), "tok-Secret-123");
    Credentials::erase("myToken");
    EXPECT_EQ(Credentials::get("myToken"), "");
    restartProgram();
    EXPECT_EQ(Credentials::get("myToken"), "");
    for (const std::string& line : log::captured())
        EXPECT_EQ(line.find("tok-Secret"), std::string::npos) << line;
}

TEST_F(CredentialsTest, AFileThatIsNotJsonIsKeptAsideAndANewSecretCanBeStored) {
    {
        std::ofstream out(Credentials::filePath());
        out << "not json";
    }
    EXPECT_EQ(Credentials::get("myToken"), "");
    EXPECT_TRUE(std::ifstream(Credentials::filePath() + ".bad").good());
    ASSERT_TRUE(Credentials::set("myToken", "fresh"));
    restartProgram();
    EXPECT_EQ(Credentials::get("myToken"), "fresh");
}

}  // namespace
