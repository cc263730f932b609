// The application as a whole: quitting, and opening web pages in the desktop's browser.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

/// Opens a checked web address. The real one starts the desktop's opener; the headless one only
/// records the address.
class UrlOpener {
  public:
    virtual ~UrlOpener() = default;
    virtual void open(const std::string& url) = 0;
};

/// Starts `xdg-open URL` directly (no shell), detached.
class DesktopUrlOpener final : public UrlOpener {
  public:
    void open(const std::string& url) override;
};

/// Keeps the addresses; nothing is opened.
class RecordingUrlOpener final : public UrlOpener {
  public:
    void open(const std::string& url) override { opened.push_back(url); }
    std::vector<std::string> opened;
};

class Application {
  public:
    /// Ends the program at the end of the current frame.
    static void quit();
    static bool isQuitting();

    /// Opens an http or https address. Anything else (another scheme, spaces, control
    /// characters, no host, over 2048 characters) is refused and logged. Returns whether it was
    /// handed to the opener.
    static bool openURL(std::string_view url);
    /// True for addresses openURL accepts.
    static bool isOpenableUrl(std::string_view url);
    static void setUrlOpener(std::unique_ptr<UrlOpener> opener);
    /// Addresses handed to the opener so far (every backend), oldest first.
    static const std::vector<std::string>& openedUrls();

    static void resetForTest();
};

}  // namespace engine
