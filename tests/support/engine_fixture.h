// A fresh program for each test: every registered reset of the program run (scenes, engine
// services, the game's shared values), a private data directory, asserts turned into test
// failures.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/core/app.h"
#include "platform/core/assert.h"
#include "platform/core/log.h"
#include "platform/core/prefs.h"
#include "platform/core/program_reset.h"
#include "platform/core/random.h"
#include "platform/core/runtime.h"
#include "platform/core/scene.h"
#include "platform/core/settings.h"
#include "platform/core/storage.h"

namespace testing_support {

inline void failOnAssert(std::string_view expr, std::string_view msg, std::string_view file,
                         int line) {
    ADD_FAILURE_AT(std::string(file).c_str(), line)
        << "engine assert: " << expr << " (" << msg << ")";
}

/// A fresh temporary directory, removed at the end of the test.
class TempDir {
  public:
    TempDir() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "varnok-test-XXXXXX").string();
        path_ = mkdtemp(pattern.data());
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

  private:
    std::string path_;
};

class EngineTest : public ::testing::Test {
  protected:
    void SetUp() override { restartProgram(); }
    void TearDown() override {
        engine::ProgramReset::all();
        engine::log::setStderr(true);
    }

    /// Starts the program afresh on the same data directory, as a quit and a new launch would.
    void restartProgram() {
        engine::ProgramReset::all();
        engine::setAssertHandler(failOnAssert);
        engine::log::setStderr(false);
        engine::log::startCapture();
        ASSERT_TRUE(engine::Storage::setDataDir(dir.path()));
        engine::Random::seed(1234);
    }

    /// Runs `n` frames of `dt` real seconds each.
    static void frames(int n, float dt = 1.0f / 60.0f) {
        for (int i = 0; i < n; ++i) engine::Runtime::frame(dt);
    }
    /// Runs frames until `seconds` of real time have passed.
    static void runFor(float seconds, float dt = 1.0f / 60.0f) {
        double end = engine::Time::realTime() + seconds;
        while (engine::Time::realTime() + 1e-9 < end) engine::Runtime::frame(dt);
    }

    TempDir dir;
};

}  // namespace testing_support
