// The account screen and the points report against a real HTTP server on loopback: what each
// operation sends, byte for byte, and what the screen does with each kind of answer.
#include <gmock/gmock.h>

#include <chrono>
#include <thread>

#include "platform/credentials/credentials.h"
#include "platform/net/http.h"
#include "rewards/InformationController.h"
#include "rewards/RewardService.h"
#include "support/http_test_server.h"
#include "support/menu_fixture.h"

namespace {

using namespace engine;
using testing::ElementsAre;
using testing_support::CountingMediation;
using testing_support::HttpTestServer;
using testing_support::ReceivedRequest;

// Works the account screen through its widgets and compares the requests that reach a local
// server, and the labels and buttons afterwards, with what is expected. A test fills the answers
// map by path, opens the screen, clicks, and calls settle so that answers are handled before
// anything is checked. The token in the credential store decides whether account requests are sent
// at all, while the local points live in the preferences. Tests clear the server's list after
// opening the screen when the requests made by the opening itself must not count. This constant is
// the body of a record left at its defaults; bodies are compared as text, so member order and
// spacing matter.
constexpr const char* kDefaultsBody =
    R"({"username":"","password":"","wallet":"","memo":"","score":0,"point":0,"lastClaimed":0,)"
    R"("sepo":0,"seti":0,"textInfo":"","initPoint":0})";

// Only adds the outer braces, so members must already be valid JSON members, such as
// "data":{"score":120}.
std::string answerWith(const std::string& members) {
    return "{" + members + "}";
}

class AccountScreenTest : public testing_support::MenuTest {
  protected:
    void SetUp() override {
        MenuTest::SetUp();
        unsetenv("DBUS_SESSION_BUS_ADDRESS");  // the owner-only file: no keyring here
        // Every test has a port of its own: CTest runs them side by side.
        const auto* unit = ::testing::UnitTest::GetInstance();
        // The port is the base plus the running test's position in its suite: the first test gets
        // 18640, the third 18642.
        int port = 18640;
        for (int i = 0; i < unit->current_test_suite()->total_test_count(); ++i)
            if (unit->current_test_suite()->GetTestInfo(i) == unit->current_test_info()) port += i;
        server = std::make_unique<HttpTestServer>(port);
        ASSERT_TRUE(server->ok()) << "port " << port;
        // Sends the program's requests to this test's server; it has to be in place before a
        // screen is opened.
        Settings::applyOverrides("{\"baseURL\": \"" + server->url() + "\"}", "test");
        // The map is looked up when a request arrives, so an answer must be set before the click
        // that leads to it. A path with no entry gets a bare 404.
        server->setHandler([this](const httplib::Request& req, httplib::Response& res) {
            auto it = answers.find(req.path);
            if (it == answers.end()) {
                res.status = 404;
                return;
            }
            res.status = it->second.first;
            res.set_content(it->second.second, "application/json");
        });
        // The default for signed-in tests: opening the screen with a token then shows alice with
        // 120 points.
        answers["/userInfo"] = {200, answerWith(R"("data":{"username":"alice","score":120})")};
    }
    // The client is shut down first, so no request is still under way when its server goes.
    void TearDown() override {
        Http::shutdown();
        server.reset();
        MenuTest::TearDown();
    }
    using Http = net::Http;

    // One frame lets the new scene start its scripts, and settle then waits for the account
    // request that a stored token brings about.
    void openScreen() {
        Runtime::loadSceneNow("Information");
        frames(1);
        settle();
    }
    /// Frames until every request has been answered and handled.
    static void settle() {
        // The steady clock is unaffected by changes of the system time, and the 10 s limit turns a
        // lost answer into a failure rather than a hang.
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        do {
            // Answers are handled on the frame loop, so sleeping alone would never bring the count
            // to zero. At least one frame runs even with nothing in flight.
            frames(1);
            if (Http::inFlight() > 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        } while (Http::inFlight() > 0 && std::chrono::steady_clock::now() < end);
        EXPECT_EQ(Http::inFlight(), 0u) << "a request was never answered";
    }
    static InformationController& screen() {
        auto* c = findObjectOfType<InformationController>();
        EXPECT_NE(c, nullptr);
        return *c;
    }
    // Paths in the order the server received them, so tests can check the sequence as well as the
    // set.
    std::vector<std::string> paths() const {
        std::vector<std::string> out;
        for (const ReceivedRequest& r : server->received()) out.push_back(r.path);
        return out;
    }
    static std::string header(const ReceivedRequest& r, const std::string& name) {
        auto it = r.headers.find(name);
        return it == r.headers.end() ? "<none>" : it->second;
    }
    // A failed ASSERT leaves only this helper, so the calling test goes on after the failure is
    // recorded.
    static void signIn(const std::string& token = "tok-1") {
        ASSERT_TRUE(Credentials::set("myToken", token));
    }
    // Reads the text even when the label is switched off; labelOn tells whether the player can see
    // it.
    static std::string labelText(const char* name) {
        GameObject* o = ScriptRunner::findObject(name);
        return o ? o->getComponent<ui::Label>()->text : "<missing>";
    }
    // The label component and its object can be switched off separately, so both are checked; a
    // missing object counts as off.
    static bool labelOn(const char* name) {
        GameObject* o = ScriptRunner::findObject(name);
        return o && o->getComponent<ui::Label>()->enabled() && o->activeInHierarchy();
    }
    static void type(const char* field, const std::string& text) {
        ScriptRunner::findObject(field)->getComponent<ui::TextField>()->submit(text);
    }

    // The handler reads answers through this, and answers would be destroyed before server because
    // it is declared later. The explicit reset in TearDown ends the server while the map still
    // exists.
    std::unique_ptr<HttpTestServer> server;
    std::map<std::string, std::pair<int, std::string>> answers;
};

TEST_F(AccountScreenTest, AFirstVisitShowsTheSignInFormAndSendsNothing) {
    openScreen();
    EXPECT_EQ(server->count(), 0u);
    // The text is filled in even though the label stays hidden until there is an account to show.
    EXPECT_EQ(labelText("currentPoint"), "Point: 0");
    EXPECT_FALSE(labelOn("currentPoint"));
    EXPECT_FALSE(labelOn("statusText"));
    for (const char* name : {"userNameObj", "passwordObj", "btnLogin", "paypalBtn", "binanceBtn",
                             "withdrawPoint", "OpenHome"})
        EXPECT_TRUE(shown(name)) << name;
    for (const char* name : {"btnRefresh", "btnSave", "btnCancel", "walletBgObj", "memoObj"})
        EXPECT_FALSE(shown(name)) << name;
    EXPECT_TRUE(ScriptRunner::findObject("passwordText")->getComponent<ui::TextField>()->password);
}

TEST_F(AccountScreenTest, SignUpSendsTheTrimmedFieldsAndAtMost500LocalPoints) {
    struct Row {
        std::optional<int> local;
        int sent;
    };
    // 750 is cut to 500, 120 goes unchanged, and a missing preference counts as 0.
    for (Row row : {Row{750, 500}, Row{120, 120}, Row{std::nullopt, 0}}) {
        SCOPED_TRACE(row.sent);
        if (row.local)
            Prefs::setInt("localPoint", *row.local);
        else
            Prefs::deleteKey("localPoint");
        // A stored token does not go to "/register" (the service no longer knows this one).
        signIn("stale");
        // The refused token leaves the sign-in form on screen, so the button below signs up.
        answers["/userInfo"] = {401, R"({"message":"Please sign in again."})"};
        server->clear();
        answers["/register"] = {200, R"({"message":"Name taken.","token":""})"};
        openScreen();
        // Drops the account request made by opening the screen, leaving the sign-up as the only
        // one.
        server->clear();
        type("usernameText", "  alice ");
        type("passwordText", "\tpw with space  ");
        // The counter is shared and keeps growing over the rows, so only the difference tells that
        // this press showed one ad.
        int before = CountingMediation::interstitials;
        click("btnLogin");
        EXPECT_EQ(CountingMediation::interstitials, before + 1);
        settle();
        auto got = server->received();
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0].path, "/register");
        // Only the outer blanks and tabs are trimmed: the spaces inside the password are kept.
        EXPECT_EQ(got[0].body,
                  R"({"username":"alice","password":"pw with space","wallet":"","memo":"",)"
                  R"("score":0,"point":0,"lastClaimed":0,"sepo":0,"seti":0,"textInfo":"",)"
                  R"("initPoint":)" +
                      std::to_string(row.sent) + "}");
        EXPECT_EQ(header(got[0], "Content-Type"), "application/json");
        EXPECT_EQ(header(got[0], "Authorization"), "<none>");
    }
}

TEST_F(AccountScreenTest, ARefusedSignUpShowsTheMessageOnlyAndATokenlessAnswerIsARefusal) {
    // An empty token and a missing one must end the same way, even though both answers have status
    // 200.
    for (const char* refusal :
         {R"({"message":"Wrong password.","token":""})", R"({"message":"Wrong password."})"}) {
        SCOPED_TRACE(refusal);
        answers["/register"] = {200, refusal};
        openScreen();
        type("usernameText", "alice");
        click("btnLogin");
        settle();
        EXPECT_EQ(labelText("textError"), "Wrong password.");
        EXPECT_FALSE(InformationController::signedIn());
        EXPECT_TRUE(shown("userNameObj"));
        EXPECT_TRUE(shown("passwordObj"));
        EXPECT_TRUE(shown("btnLogin"));
        EXPECT_FALSE(labelOn("statusText"));
    }
}

TEST_F(AccountScreenTest, ASignUpWithATokenStoresItAndShowsTheAccount) {
    // Members in another order, and some the records do not know, read the same.
    answers["/register"] = {
        200, R"({"extra":[1,2],"token":"tok-new","message":"Welcome","status":"success"})"};
    answers["/userInfo"] = {
        200, R"({"data":{"initPoint":0,"score":335,"nested":{"a":1},"username":"alice"},"x":1})"};
    openScreen();
    type("usernameText", "alice");
    click("btnLogin");
    // The answer to the sign-up first: the fields go at once, the button with the account.
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The account request goes out only after the sign-up answer has been handled, so the second
    // arrival proves that point has been reached. settle would also wait for the account's answer
    // and could not show the fields going first.
    while (server->count() < 2 && std::chrono::steady_clock::now() < end) {
        frames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_FALSE(shown("userNameObj"));
    EXPECT_FALSE(shown("passwordObj"));
    settle();
    EXPECT_EQ(Credentials::get("myToken"), "tok-new");
    // The new token goes to the credential store alone, with no copy in the preferences.
    EXPECT_FALSE(Prefs::hasKey("myToken"));
    EXPECT_THAT(paths(), ElementsAre("/register", "/userInfo"));
    EXPECT_EQ(header(server->received()[1], "Authorization"), "JWT tok-new");
    // The typed name is not sent again: the account is told by the Authorization header only.
    EXPECT_EQ(server->received()[1].body, kDefaultsBody);
    EXPECT_EQ(labelText("currentPoint"), "Point: 335");
    EXPECT_EQ(labelText("statusText"), "alice\nYou are already login!");
    EXPECT_TRUE(labelOn("currentPoint"));
    EXPECT_TRUE(labelOn("statusText"));
    EXPECT_FALSE(shown("btnLogin"));
    EXPECT_TRUE(shown("btnRefresh"));
    EXPECT_TRUE(log::capturedLine("335"));
    // The score may be logged, but the token must appear in no captured line.
    for (const std::string& line : log::captured())
        EXPECT_EQ(line.find("tok-new"), std::string::npos) << line;
}

TEST_F(AccountScreenTest, FailedExchangesChangeNothingOnScreenAndThePlayerCanPressAgain) {
    signIn();
    // The first two have readable bodies that must be ignored because of their status; the last
    // two have status 200 but no JSON object.
    const std::pair<int, std::string> faults[] = {
        {500, R"({"message":"Server exploded","data":{"username":"x","score":9}})"},
        {404, R"({"data":{"score":9}})"},
        {200, "<html>not json</html>"},
        {200, R"(["an","array"])"},
    };
    for (const auto& [status, body] : faults) {
        SCOPED_TRACE(body);
        answers["/userInfo"] = {status, body};
        answers["/claimCoin"] = {status, body};
        // Each fault is met twice, by the account request on opening and by the claim.
        openScreen();
        click("withdrawPoint");
        settle();
        EXPECT_EQ(labelText("currentPoint"), "Point: 0");
        EXPECT_EQ(labelText("textError"), "");
        EXPECT_FALSE(labelOn("statusText"));
        EXPECT_TRUE(shown("btnLogin"));
        // None of these failures costs the player the stored token.
        EXPECT_EQ(Credentials::get("myToken"), "tok-1");
    }
    answers["/userInfo"] = {200, answerWith(R"("data":{"username":"alice","score":120})")};
    click("btnLogin");  // the form is still there for another try...
    answers["/register"] = {200, R"({"token":"tok-2"})"};
    click("btnLogin");
    settle();
    EXPECT_EQ(labelText("currentPoint"), "Point: 120");
}

TEST_F(AccountScreenTest, AClaimIsColouredByItsStatusExactlyAndRefreshesTheBalance) {
    signIn();
    struct Row {
        const char* status;
        Color colour;
    };
    // The comparison is case-sensitive, so "Success" with a capital gets the refused colour.
    for (Row row : {Row{"success", InformationController::kGrantedColor},
                    Row{"Success", InformationController::kRefusedColor},
                    Row{"refused", InformationController::kRefusedColor}}) {
        SCOPED_TRACE(row.status);
        answers["/claimCoin"] = {
            200, std::string(R"({"status":")") + row.status + R"(","message":"Claim answered."})"};
        openScreen();
        // Without this the account request from opening the screen would come before the claim in
        // the list.
        server->clear();
        click("withdrawPoint");  // without opening the panel: a coin payout
        settle();
        EXPECT_THAT(paths(), ElementsAre("/claimCoin", "/userInfo"));
        EXPECT_EQ(server->received()[0].body, kDefaultsBody);
        EXPECT_EQ(header(server->received()[0], "Authorization"), "JWT tok-1");
        EXPECT_EQ(labelText("textError"), "Claim answered.");
        EXPECT_EQ(ScriptRunner::findObject("textError")->getComponent<ui::Label>()->color,
                  row.colour);
        EXPECT_TRUE(log::capturedLine("Claim answered."));
    }
}

TEST_F(AccountScreenTest, TheWalletPanelChoosesThePayoutKindAndSavesTheWalletAsTyped) {
    signIn();
    answers["/updateWallet"] = {200, R"({"message":"Wallet saved."})"};
    answers["/claimPaypal"] = {200, R"({"status":"success","message":"Paid."})"};
    openScreen();
    // Kind 2 is the coin payout and the starting value, so a claim without opening the panel goes
    // to "/claimCoin"; kind 1 goes to "/claimPaypal".
    EXPECT_EQ(screen().payoutKind(), 2);
    click("paypalBtn");
    EXPECT_EQ(screen().payoutKind(), 1);
    EXPECT_TRUE(shown("walletBgObj"));
    EXPECT_TRUE(shown("walletPaypalObj"));
    EXPECT_FALSE(shown("walletBnbObj"));
    EXPECT_FALSE(shown("memoObj"));
    EXPECT_FALSE(shown("paypalBtn"));
    EXPECT_FALSE(shown("binanceBtn"));
    // Cancelling closes the panel and brings the buttons back but keeps the kind just chosen.
    click("btnCancel");
    EXPECT_EQ(screen().payoutKind(), 1);
    EXPECT_FALSE(shown("walletBgObj"));
    EXPECT_TRUE(shown("binanceBtn"));
    click("binanceBtn");
    EXPECT_EQ(screen().payoutKind(), 2);
    EXPECT_TRUE(shown("memoObj"));
    click("btnCancel");
    click("paypalBtn");
    // The blanks round the wallet must reach the server, unlike those round the sign-up name,
    // which are trimmed.
    type("walletText", " me@example.com ");
    server->clear();
    int before = CountingMediation::interstitials;
    click("btnSave");
    settle();
    EXPECT_EQ(CountingMediation::interstitials, before + 1);
    EXPECT_THAT(paths(), ElementsAre("/updateWallet", "/userInfo"));
    EXPECT_EQ(server->received()[0].body,
              R"({"username":"","password":"","wallet":" me@example.com ","memo":"",)"
              R"("score":0,"point":0,"lastClaimed":0,"sepo":0,"seti":0,"textInfo":"",)"
              R"("initPoint":0})");
    EXPECT_EQ(labelText("textError"), "Wallet saved.");
    EXPECT_TRUE(shown("walletBgObj")) << "the panel stays open";
    server->clear();
    // The kind is still 1 from the panel, so this claim takes the PayPal path.
    click("withdrawPoint");
    settle();
    EXPECT_THAT(paths(), ElementsAre("/claimPaypal", "/userInfo"));
}

TEST_F(AccountScreenTest, SignedOutTheAccountOperationsSendNothing) {
    Prefs::setInt("localPoint", 42);
    openScreen();
    click("binanceBtn");
    // Both presses show their ad although neither sends a request, so the count rises by 2.
    int before = CountingMediation::interstitials;
    click("btnSave");
    click("withdrawPoint");
    EXPECT_EQ(CountingMediation::interstitials, before + 2);
    // Without a token the 30 points are dropped: the local total stays 42 and does not become 72.
    InformationController::RewardPoint(30);
    settle();
    EXPECT_EQ(server->count(), 0u);
    EXPECT_EQ(labelText("currentPoint"), "Point: 42");
    // Nothing is kept for later either.
    EXPECT_EQ(Prefs::getInt("localPoint"), 42);
    EXPECT_FALSE(Credentials::has("myToken"));
}

TEST_F(AccountScreenTest, SignOutForgetsTheTokenAndRefreshThenShowsTheLocalPoints) {
    Prefs::setInt("localPoint", 7);
    signIn();
    // A token in both places: sign-out has to clear the store and the preferences, or the second
    // copy could sign the player in again.
    Prefs::setString("myToken", "left-over");
    openScreen();
    EXPECT_EQ(labelText("currentPoint"), "Point: 120");
    click("Logout");
    // The number is blanked, not set to 0; the local points appear only on the refresh below.
    EXPECT_EQ(labelText("currentPoint"), "Point: ");
    EXPECT_EQ(ScriptRunner::findObject("usernameText")->getComponent<ui::TextField>()->text,
              "Username: ");
    EXPECT_FALSE(Credentials::has("myToken"));
    EXPECT_FALSE(Prefs::hasKey("myToken"));
    // Nothing is hidden or shown by the sign-out.
    EXPECT_TRUE(shown("btnRefresh"));
    EXPECT_TRUE(labelOn("statusText"));
    server->clear();
    // With no token left, the refresh reads the local points instead of asking the server.
    click("btnRefresh");
    settle();
    EXPECT_EQ(server->count(), 0u);
    EXPECT_EQ(labelText("currentPoint"), "Point: 7");
    EXPECT_TRUE(labelOn("currentPoint"));
}

TEST_F(AccountScreenTest, ATokenLeftInThePreferencesIsUsedAndMovedToTheCredentialStore) {
    Prefs::setString("myToken", "old-prefs-token");
    openScreen();
    // The old token serves the very first request, so the move needs no new sign-in.
    ASSERT_EQ(server->count(), 1u);
    EXPECT_EQ(header(server->received()[0], "Authorization"), "JWT old-prefs-token");
    EXPECT_FALSE(Prefs::hasKey("myToken"));
    EXPECT_EQ(Credentials::get("myToken"), "old-prefs-token");
    // Restarting shows that the token was written to lasting storage and not just held in memory;
    // the variable is unset again so that the same file is read.
    restartProgram();
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
    EXPECT_EQ(Credentials::get("myToken"), "old-prefs-token");
}

TEST_F(AccountScreenTest, AWonRaceReportsItsPointsWithTheCheckValues) {
    signIn();
    answers["/rewardPoint"] = {200, R"({"data":{"score":150}})"};
    // The check value depends on the moment of sending, which the test cannot see. Times taken
    // just before and after enclose it, so if a second ticks over in between, the body still
    // matches one of the two texts.
    const double t0 = RewardService::nowSeconds();
    InformationController::RewardPoint(30);
    const double t1 = RewardService::nowSeconds();
    settle();
    auto got = server->received();
    // No account screen is open here, so no account request follows the report.
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].path, "/rewardPoint");
    EXPECT_EQ(header(got[0], "Authorization"), "JWT tok-1");
    // For 30 points this is 237570 + 104723 = 342293.
    const int32_t sepo = 30 * 7919 + 104723;
    std::string head = R"({"username":"","password":"","wallet":"","memo":"","score":0,)"
                       R"("point":30,"lastClaimed":0,"sepo":)" +
                       std::to_string(sepo) + R"(,"seti":)";
    std::string a =
        head + std::to_string(RewardService::seti(t0)) + R"(,"textInfo":"","initPoint":0})";
    std::string b =
        head + std::to_string(RewardService::seti(t1)) + R"(,"textInfo":"","initPoint":0})";
    EXPECT_THAT(got[0].body, testing::AnyOf(a, b));
    EXPECT_TRUE(log::capturedLine("Point Server: 150"));
}

TEST_F(AccountScreenTest, AnAnswerAfterTheScreenHasGoneTouchesNoWidgetButKeepsTheToken) {
    answers["/register"] = {200, R"({"token":"late-token"})"};
    // The server keeps the answer back until release, so the screen can be closed while the
    // request is under way.
    server->holdAnswers(200, R"({"token":"late-token"})");
    openScreen();
    type("usernameText", "alice");
    click("btnLogin");
    while (server->count() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    // Replaces the screen once the request has arrived, so its widgets are gone when the answer is
    // handled.
    Runtime::loadSceneNow("UIScene");
    server->release();
    settle();
    // Storing the token must not depend on the screen, or a finished sign-up would be lost by
    // leaving early.
    EXPECT_EQ(Credentials::get("myToken"), "late-token");
    EXPECT_EQ(SceneManager::activeScene().name(), "UIScene");
}

// Needs no server or scene, so it stands outside the fixture and sets up its own data directory
// between two resets.
TEST(CheckValues, WrapAsThirtyTwoBitArithmeticAndReduceTheTimeFirst) {
    testing_support::TempDir dir;
    ProgramReset::all();
    ASSERT_TRUE(Storage::setDataDir(dir.path()));
    EXPECT_EQ(RewardService::sepo(30), 30 * 7919 + 104723);
    EXPECT_EQ(RewardService::sepo(0), 104723);
    // Overflow wraps round, as the service computes it.
    EXPECT_EQ(RewardService::sepo(INT32_MAX),
              static_cast<int32_t>(static_cast<uint32_t>(INT32_MAX) * 7919u + 104723u));
    // The fraction is dropped and the rest reduced to a day first: 1700000000 leaves 80000, giving
    // 80000 * 271 + 9973 = 21689973. Multiplying before reducing would not fit in 32 bits.
    EXPECT_EQ(RewardService::seti(1700000000.9), (1700000000 % 86400) * 271 + 9973);
    // A full day reduces to 0, which leaves just the added constant.
    EXPECT_EQ(RewardService::seti(86400.0), 9973);
    ProgramReset::all();
}

}  // namespace
