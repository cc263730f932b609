// The rules of the house, checked on the source tree (see the README's notes for developers):
// - every mutable static a game header declares is put back by a registered reset;
// - game files include only the standard library, the game's own folders of lower layers and
//   the platform's public headers; platform files never include a game folder, and the
//   platform's public headers bring no third-party header along;
// - the build files link each game folder only with folders below it.
#include <gmock/gmock.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "all_game_headers.h"
#include "platform/core/program_reset.h"

namespace fs = std::filesystem;

namespace {

/// The game's folders and their layers: a folder may include only folders of lower layers.
const std::map<std::string, int> kLayers = {
    {"state", 0}, {"ads", 1},  {"effects", 1}, {"promo", 1},  {"rewards", 2},
    {"menus", 3}, {"race", 3}, {"garage", 4},  {"scenes", 5},
};

// The environment variable wins over the path built into the program, and an empty value counts as
// unset. Either way the result is the src folder below that root.
fs::path sourceRoot() {
    const char* env = std::getenv("VARNOK_SOURCE_DIR");
    return fs::path(env && *env ? env : VARNOK_SOURCE_DIR) / "src";
}

// One source file read into memory. Element i of lines is line i + 1 of the file.
struct SourceFile {
    fs::path path;      ///< relative to src/
    std::string top;    ///< "platform", a game folder, or "" for src/main.cpp
    std::vector<std::string> lines;
};

// Reads every .h and .cpp file below src/ for the scans that follow. A missing root makes the
// directory iterator throw, so a wrong path fails the test instead of passing with nothing
// scanned.
std::vector<SourceFile> sources() {
    std::vector<SourceFile> out;
    const fs::path root = sourceRoot();
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        if (!e.is_regular_file()) continue;
        const std::string ext = e.path().extension().string();
        if (ext != ".h" && ext != ".cpp") continue;
        SourceFile f;
        f.path = fs::relative(e.path(), root);
        f.top = f.path.begin() == f.path.end() || std::next(f.path.begin()) == f.path.end()
                    ? ""
                    : f.path.begin()->string();
        std::ifstream in(e.path());
        for (std::string line; std::getline(in, line);) f.lines.push_back(line);
        out.push_back(std::move(f));
    }
    // Directory order is unspecified, so sorting keeps the failure lists in the same order on each
    // run.
    std::sort(out.begin(), out.end(),
              [](const SourceFile& a, const SourceFile& b) { return a.path < b.path; });
    return out;
}

// Files directly in src/ count as game files. A folder counts once it is listed in kLayers, so a
// new game folder has to be entered there to come under these rules.
bool isGame(const SourceFile& f) {
    return f.top.empty() || kLayers.count(f.top);
}

/// The C++ standard library's headers, the only angle-bracket includes the game may use.
const std::set<std::string> kStandard = {
    "algorithm", "any", "array", "atomic", "bit", "bitset", "cassert", "cctype", "cerrno",
    "cfloat", "charconv", "chrono", "cinttypes", "climits", "cmath", "compare", "complex",
    "concepts", "condition_variable", "coroutine", "cstddef", "cstdint", "cstdio", "cstdlib",
    "cstring", "ctime", "deque", "exception", "filesystem", "format", "forward_list", "fstream",
    "functional", "future", "initializer_list", "iomanip", "ios", "iosfwd", "iostream", "istream",
    "iterator", "limits", "list", "locale", "map", "memory", "mutex", "new", "numbers",
    "numeric", "optional", "ostream", "queue", "random", "ranges", "ratio", "regex", "set",
    "shared_mutex", "span", "sstream", "stack", "stdexcept", "stop_token", "string",
    "string_view", "system_error", "thread", "tuple", "type_traits", "typeindex", "typeinfo",
    "unordered_map", "unordered_set", "utility", "variant", "vector", "version",
};

// An include directive: its form, its target as written, and its line counted from 1.
struct Include {
    bool angle;
    std::string target;
    size_t line;
};

std::vector<Include> includesOf(const SourceFile& f) {
    // Anchored at the start of the line, so an include behind // does not match. Group 1 is the
    // opening bracket or quote and group 2 the target. An include inside an #if is read like any
    // other.
    static const std::regex kInclude(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])");
    std::vector<Include> out;
    for (size_t i = 0; i < f.lines.size(); ++i) {
        std::smatch m;
        if (std::regex_search(f.lines[i], m, kInclude))
            out.push_back({m[1] == "<", m[2], i + 1});
    }
    return out;
}

// Path and line in the usual path:line form, so a failure leads straight to the include.
std::string where(const SourceFile& f, size_t line) {
    return f.path.string() + ":" + std::to_string(line);
}

TEST(House, GameFilesIncludeOnlyTheStandardLibraryLowerLayersAndPublicPlatformHeaders) {
    // Violations are collected and compared with an empty list at the end, so that one run names
    // all of them.
    std::vector<std::string> broken;
    for (const SourceFile& f : sources()) {
        if (!isGame(f)) continue;
        // Files directly in src/ get a layer above all the folders, so they may include any of
        // them.
        const int layer = f.top.empty() ? 1000 : kLayers.at(f.top);
        for (const Include& inc : includesOf(f)) {
            const std::string at = where(f, inc.line) + " includes " + inc.target;
            if (inc.angle) {
                // The program's entry point parses its command line with CLI11.
                const bool cli = f.top.empty() && inc.target.starts_with("CLI/");
                if (!kStandard.count(inc.target) && !cli) broken.push_back(at + ": third-party");
                continue;
            }
            // With no slash in the target, find gives npos and the whole name is taken as the
            // folder. A bare "Level.h" is therefore reported, even from the same folder: includes
            // are written from src/ down.
            const std::string folder = inc.target.substr(0, inc.target.find('/'));
            if (folder == "platform") {
                if (inc.target.find("_internal.h") != std::string::npos)
                    broken.push_back(at + ": a platform-internal header");
            } else if (!kLayers.count(folder)) {
                broken.push_back(at + ": not a folder of the game");
            } else if (folder != f.top && kLayers.at(folder) >= layer) {
                broken.push_back(at + ": " + folder + " is not below " + f.top);
            }
            // Checked apart from the layer rules, so one include can be reported for both reasons.
            if (!fs::exists(sourceRoot() / inc.target)) broken.push_back(at + ": no such file");
        }
    }
    EXPECT_THAT(broken, testing::IsEmpty());
}

TEST(House, PlatformFilesKnowNoGameFolderAndPublicHeadersBringNoThirdPartyHeader) {
    std::vector<std::string> broken;
    for (const SourceFile& f : sources()) {
        if (f.top != "platform") continue;
        // A platform header is public unless its file name contains _internal, so the name alone
        // decides which of the checks below apply.
        const bool publicHeader = f.path.extension() == ".h" &&
                                  f.path.filename().string().find("_internal") == std::string::npos;
        for (const Include& inc : includesOf(f)) {
            const std::string at = where(f, inc.line) + " includes " + inc.target;
            // Holds for every platform file, sources and internal headers included. The two checks
            // after it concern public headers only, so a platform source may still include
            // third-party headers.
            if (!inc.angle && kLayers.count(inc.target.substr(0, inc.target.find('/'))))
                broken.push_back(at + ": a game folder");
            if (publicHeader && inc.angle && !kStandard.count(inc.target))
                broken.push_back(at + ": a third-party header in a public header");
            if (publicHeader && !inc.angle && inc.target.find("_internal.h") != std::string::npos)
                broken.push_back(at + ": an internal header in a public header");
        }
    }
    EXPECT_THAT(broken, testing::IsEmpty());
}

TEST(House, BuildFilesLinkEachGameFolderOnlyWithFoldersBelowIt) {
    std::vector<std::string> broken;
    // The word boundaries make the whole name count: varnok_race gives "race", but
    // varnok_race_tests does not match, because an underscore is part of a word.
    static const std::regex kLib(R"(\bvarnok_([a-z]+)\b)");
    for (const auto& [folder, layer] : kLayers) {
        fs::path file = sourceRoot() / folder / "CMakeLists.txt";
        if (!fs::exists(file)) continue;  // a folder of headers only
        std::ifstream in(file);
        std::stringstream text;
        text << in.rdbuf();
        // Kept in a named string because the regex iterators point into it. Iterating over a
        // temporary would leave them dangling.
        const std::string s = text.str();
        for (auto it = std::sregex_iterator(s.begin(), s.end(), kLib); it != std::sregex_iterator();
             ++it) {
            const std::string other = (*it)[1];
            // Skips the folder's own target and names that are no game folder, such as the
            // platform's. What remains must lie on a strictly lower layer.
            if (other == folder || other == "library" || !kLayers.count(other)) continue;
            if (kLayers.at(other) >= layer)
                broken.push_back(folder + "/CMakeLists.txt links varnok_" + other);
        }
    }
    EXPECT_THAT(broken, testing::IsEmpty());
}

/// "Class::member" of every mutable static data member a game header declares: not constexpr,
/// not const, not a reference (which stores nothing of its own), not a function.
std::set<std::string> mutableStaticsOfGameHeaders() {
    // No semicolon may follow on the line, which leaves out forward declarations such as "class
    // Level;".
    static const std::regex kClass(R"(^\s*(?:class|struct)\s+(\w+)[^;]*$)");
    static const std::regex kStatic(R"(^\s*static\s+(.*);)");
    std::set<std::string> out;
    for (const SourceFile& f : sources()) {
        if (!isGame(f) || f.path.extension() != ".h") continue;
        std::string owner;
        for (const std::string& line : f.lines) {
            std::smatch m;
            // The nearest class or struct line above a static is taken as its owner. The owner
            // starts empty in each file, so none carries over from the file before.
            if (std::regex_search(line, m, kClass)) owner = m[1];
            if (!std::regex_search(line, m, kStatic)) continue;
            std::string decl = m[1];
            // The initializer is cut off before the function test, so a variable set from a call,
            // as in "int a = f();", is not taken for a function. A real function keeps its opening
            // bracket, even with default arguments.
            decl = decl.substr(0, decl.find_first_of("={"));
            if (decl.find('(') != std::string::npos) continue;  // a function
            if (decl.find("constexpr") != std::string::npos) continue;
            if (decl.starts_with("const ") || decl.starts_with("inline const ")) continue;
            if (decl.find('&') != std::string::npos) continue;
            static const std::regex kName(R"((\w+)\s*$)");
            std::smatch name;
            // The last word left is the member's name: "bool isGameOver = false" has been cut to
            // "bool isGameOver", which gives isGameOver.
            if (std::regex_search(decl, name, kName)) out.insert(owner + "::" + name[1].str());
        }
    }
    return out;
}

TEST(House, EveryMutableStaticOfAGameHeaderHasARegisteredReset) {
    const std::set<std::string> declared = mutableStaticsOfGameHeaders();
    // Guards against an idle pass: a scan that found nothing would leave nothing uncovered. The
    // next check names one known member, to show that class and name are joined in the form the
    // reset list uses.
    ASSERT_FALSE(declared.empty()) << "the scan finds the game's statics";
    ASSERT_TRUE(declared.count("MConstants::isGameOver")) << "the scan reads class members";
    const std::vector<std::string> coveredList = engine::ProgramReset::covered();
    const std::set<std::string> covered(coveredList.begin(), coveredList.end());
    std::vector<std::string> uncovered;
    // Compared in one direction only: a registered name that the scan does not find is accepted.
    for (const std::string& name : declared)
        if (!covered.count(name)) uncovered.push_back(name);
    EXPECT_THAT(uncovered, testing::IsEmpty()) << "statics no registered reset puts back";
}

// The test above compares names only, and this one checks that the values really come back. Each
// static first gets a value different from its starting one, otherwise a reset that did nothing
// would pass.
TEST(House, OneResetPutsTheGameBackAsItStarted) {
    MConstants::CurrentLevelNumber = 12;
    MConstants::isGameOver = true;
    MConstants::Env_2 = "elsewhere";
    MainMenuManager::isGoToGrage = true;
    OutOfCashMenu::isCarBuy = true;
    Autopilot::enabled = true;
    HudMenuManager::Damage = 99;
    AdsManager::isRevive = true;
    AdsManager::count = 7;
    engine::ProgramReset::all();
    // The starting values are written out here, so changing one in a game header means changing it
    // here too. The level number, for instance, goes from 12 back to 3.
    EXPECT_EQ(MConstants::CurrentLevelNumber, 3);
    EXPECT_FALSE(MConstants::isGameOver);
    EXPECT_EQ(MConstants::Env_2, "Varnok_Levels");
    EXPECT_FALSE(MainMenuManager::isGoToGrage);
    EXPECT_FALSE(OutOfCashMenu::isCarBuy);
    EXPECT_FALSE(Autopilot::enabled);
    EXPECT_EQ(HudMenuManager::Damage, 20);
    EXPECT_FALSE(AdsManager::isRevive);
    EXPECT_EQ(AdsManager::count, 2);
}

}  // namespace
