// The desktop keyring through libsecret. Entries are found by three attributes: the game, the
// data directory and the secret's name, so each data directory keeps its own.
#include <libsecret/secret.h>

#include "platform/core/log.h"
#include "platform/credentials/credentials.h"

namespace engine {

namespace {

// Static because the libsecret calls take a pointer to it. The entry with a null name ends the
// attribute list. The schema name and the attribute names take part in matching, so changing one
// means that entries stored earlier are no longer found.
const SecretSchema* schema() {
    static const SecretSchema s = {"org.varnok.Credentials",
                                   SECRET_SCHEMA_NONE,
                                   {
                                       {"application", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                       {"data-dir", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                       {"key", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                       {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
                                   },
                                   0,
                                   nullptr,
                                   nullptr,
                                   nullptr,
                                   nullptr,
                                   nullptr,
                                   nullptr,
                                   nullptr};
    return &s;
}

// Value of the "application" attribute in lookup, store and clear; all three must pass the same
// one to reach the same entry.
constexpr const char* kApplication = "varnok";

/// The error's text for the log; it never carries the secret.
std::string take(GError*& error) {
    // The message is copied before g_clear_error frees it and sets the caller's pointer back to
    // null.
    std::string text = error && error->message ? error->message : "unknown error";
    g_clear_error(&error);
    return text;
}

// Keeps no connection, only the directory used as an attribute. The calls are the synchronous
// ones, so the calling thread waits until the keyring has answered.
class SecretServiceStore final : public CredentialStore {
  public:
    explicit SecretServiceStore(std::string dataDir) : dataDir_(std::move(dataDir)) {}

    std::optional<std::string> read(const std::string& key, bool& ok) override {
        GError* error = nullptr;
        // The attributes are passed as name and value pairs, and the last nullptr ends that
        // variable list.
        gchar* value =
            secret_password_lookup_sync(schema(), nullptr, &error, "application", kApplication,
                                        "data-dir", dataDir_.c_str(), "key", key.c_str(), nullptr);
        if (error) {
            log::warn("Credential store: the keyring cannot be read: " + take(error));
            ok = false;
            return std::nullopt;
        }
        ok = true;
        // Null without an error means that no entry matched, which is a valid answer, so `ok`
        // stays true.
        if (!value) return std::nullopt;
        // Copied first, because the buffer belongs to libsecret and has to be released with its
        // own secret_password_free.
        std::string out = value;
        secret_password_free(value);
        return out;
    }

    bool write(const std::string& key, const std::string& value) override {
        GError* error = nullptr;
        std::string label = "Varnok: " + key;
        // An entry with the same attributes is replaced, so a second write does not leave two
        // values. The label is only for display in keyring tools; lookups do not use it.
        gboolean stored = secret_password_store_sync(
            schema(), SECRET_COLLECTION_DEFAULT, label.c_str(), value.c_str(), nullptr, &error,
            "application", kApplication, "data-dir", dataDir_.c_str(), "key", key.c_str(), nullptr);
        if (error) {
            log::warn("Credential store: the keyring refused to store \"" + key +
                      "\": " + take(error));
            return false;
        }
        return stored;
    }

    bool erase(const std::string& key) override {
        GError* error = nullptr;
        // The returned flag is ignored on purpose: false without an error means nothing matched,
        // and then no value is left either. Only an error counts as failure.
        secret_password_clear_sync(schema(), nullptr, &error, "application", kApplication,
                                   "data-dir", dataDir_.c_str(), "key", key.c_str(), nullptr);
        if (error) {
            log::warn("Credential store: the keyring did not remove \"" + key +
                      "\": " + take(error));
            return false;
        }
        return true;
    }

    std::string describe() const override { return "the desktop keyring (Secret Service)"; }

  private:
    std::string dataDir_;
};

}  // namespace

// Checks the bus address, then gets the service proxy, then sends a ping that waits at most 2000
// ms. A failure at one of these gives nullptr without logging, and the facade then uses the file
// store.
std::unique_ptr<CredentialStore> makeSecretServiceStore(const std::string& dataDir) {
    // Without a session bus there is no keyring to ask, and libsecret would try to start one.
    const char* bus = g_getenv("DBUS_SESSION_BUS_ADDRESS");
    if (!bus || !*bus) return nullptr;
    GError* error = nullptr;
    SecretService* service = secret_service_get_sync(SECRET_SERVICE_NONE, nullptr, &error);
    if (!service) {
        g_clear_error(&error);
        return nullptr;
    }
    // The service answers when it lists its collections; a bus with no keyring on it fails.
    GVariant* reply =
        g_dbus_proxy_call_sync(G_DBUS_PROXY(service), "org.freedesktop.DBus.Peer.Ping", nullptr,
                               G_DBUS_CALL_FLAGS_NONE, 2000, nullptr, &error);
    // Released before the reply is tested, so both outcomes free it. The new store does not need
    // it, as the secret_password calls find the service themselves.
    g_object_unref(service);
    if (!reply) {
        g_clear_error(&error);
        return nullptr;
    }
    // Only the arrival of a reply matters; its contents are dropped unread.
    g_variant_unref(reply);
    return std::make_unique<SecretServiceStore>(dataDir);
}

}  // namespace engine
