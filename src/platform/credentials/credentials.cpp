// The credential facade (the store chosen at first use, values cached for the run) and the
// owner-only file store.
#include "platform/credentials/credentials.h"

#include <map>

#include "platform/core/json.h"
#include "platform/core/log.h"
#include "platform/core/program_reset.h"
#include "platform/core/storage.h"

namespace engine {

namespace {

// 64 × 1024 = 65536 bytes, handed to Storage::readText as the size limit on each load.
constexpr size_t kMaxFileBytes = 64u << 10;

// Holds only the path, not the contents: read, write and erase each load the file again. The
// caching for the run is done by Credentials.
class FileStore final : public CredentialStore {
  public:
    explicit FileStore(std::string path) : path_(std::move(path)) {}

    std::optional<std::string> read(const std::string& key, bool& ok) override {
        // A key that is not in the file leaves `ok` true, so Credentials::get may cache the
        // absence. Only a failed load sets it false, which makes get ask again.
        ok = true;
        std::map<std::string, std::string> all;
        if (!load(all)) {
            ok = false;
            return std::nullopt;
        }
        auto it = all.find(key);
        if (it == all.end()) return std::nullopt;
        return it->second;
    }

    bool write(const std::string& key, const std::string& value) override {
        std::map<std::string, std::string> all;
        load(all);
        all[key] = value;
        return save(all);
    }

    bool erase(const std::string& key) override {
        std::map<std::string, std::string> all;
        // Nothing is written back when the load failed. A key that was not there already counts as
        // removed, and the file is then left untouched.
        if (!load(all)) return false;
        if (!all.erase(key)) return true;
        return save(all);
    }

    std::string describe() const override { return "the owner-only file " + path_; }

  private:
    // False when the file exists but cannot be read; a missing file holds nothing.
    bool load(std::map<std::string, std::string>& out) const {
        if (!Storage::fileExists(path_)) return true;
        auto text = Storage::readText(path_, kMaxFileBytes);
        if (!text) {
            log::warn("the credentials file cannot be read: " + text.error());
            return false;
        }
        auto doc = json::Reader::parse(*text, "credentials.json");
        if (!doc) {
            // Not ours to repair: moved aside so that a new sign-in can write a good one.
            auto aside = Storage::moveAside(path_, ".bad");
            log::warn("the credentials file is not a JSON object; it is kept aside" +
                      (aside ? " as " + *aside : std::string()));
            // The caller sees an empty map and success, so a read reports the key as absent and a
            // write starts a new file.
            return true;
        }
        // A key for which optionalText gives nothing is left out of the map, so it is also missing
        // from the file after the next save.
        for (const std::string& key : doc->keys())
            if (auto v = doc->optionalText(key.c_str())) out[key] = *v;
        return true;
    }

    // Replaces the whole file with `all`, so the caller must pass the entries to keep as well as
    // the changed one.
    bool save(const std::map<std::string, std::string>& all) const {
        json::Writer w = json::Writer::object();
        for (const auto& [k, v] : all) w.add(k, v);
        WriteOptions opts;
        opts.ownerOnly = true;
        Status s = Storage::writeTextAtomic(path_, w.dump() + "\n", opts);
        if (!s) log::warn("the credentials file cannot be written: " + s.error());
        return static_cast<bool>(s);
    }

    std::string path_;
};

// `store` stays null until first use and `kind` changes together with it. In `cache`, a key
// without an entry has not been looked up yet, while an entry holding nullopt means it is known to
// have no value.
struct State {
    std::unique_ptr<CredentialStore> store;
    std::string kind;
    std::map<std::string, std::optional<std::string>> cache;
};

State& st() {
    static State s;
    return s;
}

// Replaces the store and its kind but leaves the cache, so values already read or set in this run
// are still served after a switch from the keyring.
void useFile(const std::string& why) {
    State& s = st();
    s.store = makeFileStore(Credentials::filePath());
    s.kind = "file";
    log::info("Credential store: the owner-only file credentials.json in the data directory (" +
              why + ")");
}

// The choice is made once; later calls return the same store until set falls back to the file,
// install replaces it or resetForTest drops it.
CredentialStore& store() {
    State& s = st();
    if (!s.store) {
        if (auto keyring = makeSecretServiceStore(Storage::dataDir())) {
            s.store = std::move(keyring);
            s.kind = "keyring";
            log::info("Credential store: the desktop keyring (Secret Service)");
        } else {
            useFile("no keyring answers");
        }
    }
    return *s.store;
}

}  // namespace

std::unique_ptr<CredentialStore> makeFileStore(const std::string& path) {
    return std::make_unique<FileStore>(path);
}

std::string Credentials::filePath() {
    return Storage::dataDir() + "/credentials.json";
}

std::string Credentials::get(const std::string& key) {
    State& s = st();
    auto it = s.cache.find(key);
    if (it == s.cache.end()) {
        bool ok = true;
        std::optional<std::string> v = store().read(key, ok);
        // A store that cannot be read now is asked again next time.
        if (!ok) return {};
        // Absence is cached too, as nullopt, so a missing key does not reach the store on each
        // call.
        it = s.cache.emplace(key, std::move(v)).first;
    }
    return it->second.value_or(std::string());
}

// A secret stored as empty text counts as absent, because get returns the same empty text for
// both.
bool Credentials::has(const std::string& key) {
    return !get(key).empty();
}

bool Credentials::set(const std::string& key, const std::string& value) {
    State& s = st();
    // store() has to run before `kind` is tested, since it is what fills `kind` on first use.
    bool written = store().write(key, value);
    // Only a keyring has a fallback; a failed file write is not tried again. After the switch the
    // file serves all keys, not just this one.
    if (!written && s.kind == "keyring") {
        useFile("the keyring did not take the secret");
        written = s.store->write(key, value);
    }
    if (!written) {
        log::warn("Credential store: the secret \"" + key + "\" could not be stored");
        return false;
    }
    // Reached only after a successful write, so a failed set leaves the value that get returned
    // before.
    s.cache[key] = value;
    return true;
}

void Credentials::erase(const std::string& key) {
    State& s = st();
    if (!store().erase(key)) log::warn("Credential store: \"" + key + "\" could not be removed");
    // Marked absent even if the store failed to remove it, so get gives empty text until a later
    // set, install or reset.
    s.cache[key] = std::nullopt;
}

std::string Credentials::storeKind() {
    store();
    return st().kind;
}

void Credentials::install(std::unique_ptr<CredentialStore> store, std::string kind) {
    State& s = st();
    s.store = std::move(store);
    s.kind = std::move(kind);
    // Cached values came from the previous store and would hide what the new one holds.
    s.cache.clear();
}

void Credentials::resetForTest() {
    st() = State{};
}

namespace {
// Static initialisation makes this call, which registers the reset without the program having to
// name it.
const bool kReset =
    ProgramReset::add("Credentials", {}, &Credentials::resetForTest, ResetStage::Services);
}

}  // namespace engine
