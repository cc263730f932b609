// The protected credential store: secrets such as an access token, by name.
//
// Chosen at first use: the desktop's Secret Service (a keyring reached over D-Bus) when one
// answers, otherwise an owner-only (0600) file, "credentials.json", in the data directory. The
// log says which one is used, never what it holds. Each data directory keeps its own secrets:
// the keyring entries carry the directory as an attribute. Values are read once and then kept in
// memory for the run; writes go through at once.
#pragma once

#include <memory>
#include <optional>
#include <string>

namespace engine {

class CredentialStore {
  public:
    virtual ~CredentialStore() = default;
    /// The stored value; nothing when none is stored. Fails (nothing, `ok` false) when the store
    /// cannot be reached.
    virtual std::optional<std::string> read(const std::string& key, bool& ok) = 0;
    virtual bool write(const std::string& key, const std::string& value) = 0;
    /// Removes the value; true when none is left.
    virtual bool erase(const std::string& key) = 0;
    /// For the log: "the desktop keyring (Secret Service)".
    virtual std::string describe() const = 0;
};

/// The keyring of the desktop session, for secrets of data directory `dataDir`; nullptr when
/// no Secret Service answers.
std::unique_ptr<CredentialStore> makeSecretServiceStore(const std::string& dataDir);
/// An owner-only JSON file at `path`.
std::unique_ptr<CredentialStore> makeFileStore(const std::string& path);

class Credentials {
  public:
    /// The value stored under `key`, or the empty text.
    static std::string get(const std::string& key);
    static bool has(const std::string& key);
    /// Stores `value`; false (and logged) when no store would take it.
    static bool set(const std::string& key, const std::string& value);
    static void erase(const std::string& key);
    /// Which store holds the secrets ("keyring" or "file"); chooses one if none is chosen yet.
    static std::string storeKind();
    /// Uses `store` from now on (tests).
    static void install(std::unique_ptr<CredentialStore> store, std::string kind);
    /// The file the fallback store uses: "credentials.json" in the data directory.
    static std::string filePath();
    static void resetForTest();
};

}  // namespace engine
