/*
 * Wraps the nlohmann JSON library behind a reader and a writer. A Reader is a pointer into a
 * parsed tree plus a path for messages; nested readers share ownership of the tree, so they stay
 * valid after their parent is gone. Failed checks go into the shared document while the read
 * returns a substitute, so a caller can read many fields and test ok() once at the end. A Writer
 * owns one value, and nested writers are moved into their parent.
 */
#include "platform/core/json.h"

#include <charconv>
#include <cstdlib>

#include <nlohmann/json.hpp>

namespace engine::json {

using nlohmann::json;
using nlohmann::ordered_json;

// Shared by the readers of one parse. The tree is not changed once parse() has filled it, which
// keeps the node pointers held by readers valid.
struct Reader::Document {
    json root;
    std::string error;
};

namespace {
// The header does not name the library's type, so nodes travel as void pointers and get their type
// back here.
const json& node(const void* p) {
    return *static_cast<const json*>(p);
}

/// The float as the double with the same shortest decimal form, so 0.1f prints as 0.1.
double shortest(float f) {
    // Widening 0.1f directly would print 0.10000000149011612. Going through the shortest text
    // gives the double 0.1 instead. to_chars writes no terminator, hence the string built for
    // strtod.
    char buf[32];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, f);
    return ec == std::errc() ? std::strtod(std::string(buf, end).c_str(), nullptr) : f;
}
}  // namespace

Reader::Reader(std::shared_ptr<Document> doc, const void* n, std::string path)
    : doc_(std::move(doc)), node_(n), path_(std::move(path)) {}

Reader Reader::child(const void* n, std::string path) const {
    return Reader(doc_, n, std::move(path));
}

Result<Reader> Reader::parse(std::string_view text, const std::string& origin) {
    auto doc = std::make_shared<Document>();
    // With exceptions turned off, malformed text gives a discarded value. That is not an object
    // either, so the next test catches syntax errors and a wrong top-level type together.
    doc->root = json::parse(text.begin(), text.end(), nullptr, false);
    if (!doc->root.is_object()) return Error{origin + ": not a JSON object"};
    // Taken before doc is moved from. It points into the shared Document, which stays where it is
    // when the pointer to it moves.
    const void* root = &doc->root;
    return Reader(std::move(doc), root, origin);
}

bool Reader::ok() const {
    return doc_->error.empty();
}

const std::string& Reader::error() const {
    return doc_->error;
}

void Reader::fail(const std::string& what) {
    // The path is that of the reader fail() is called on, which is why the typed reads make a
    // child for the member before failing.
    if (doc_->error.empty()) doc_->error = path_ + ": " + what;
}

const void* Reader::member(const char* key) const {
    const json& j = node(node_);
    // array() and object() can hand out a reader over a node that is not an object. It finds no
    // members, so reads through it act as if the fields were absent.
    if (!j.is_object()) return nullptr;
    auto it = j.find(key);
    return it == j.end() ? nullptr : &*it;
}

bool Reader::has(const char* key) const {
    return member(key) != nullptr;
}

float Reader::number(const char* key, float fallback, float lo, float hi) {
    const void* v = member(key);
    if (!v) return fallback;
    Reader field = child(v, path_ + "." + key);
    if (!node(v).is_number()) {
        field.fail("expected a number");
        return fallback;
    }
    float f = node(v).get<float>();
    // Written as a negated range test so that NaN would be refused too. Both ends are allowed:
    // with lo 0 and hi 1, a value of 1 passes, while 1.5 records a failure and gives the fallback.
    // The fallback itself is not checked.
    if (!(f >= lo && f <= hi)) {
        field.fail("must lie between " + std::to_string(lo) + " and " + std::to_string(hi));
        return fallback;
    }
    return f;
}

bool Reader::boolean(const char* key, bool fallback) {
    const void* v = member(key);
    if (!v) return fallback;
    if (!node(v).is_boolean()) {
        child(v, path_ + "." + key).fail("expected true or false");
        return fallback;
    }
    return node(v).get<bool>();
}

std::string Reader::text(const char* key, std::string fallback) {
    const void* v = member(key);
    if (!v) return fallback;
    if (!node(v).is_string()) {
        child(v, path_ + "." + key).fail("expected text");
        return fallback;
    }
    return node(v).get<std::string>();
}

Vec3 Reader::vec3(const char* key, Vec3 fallback) {
    const void* v = member(key);
    if (!v) return fallback;
    const json& j = node(v);
    // The size is tested before the items, so a shorter list is never indexed past its end.
    if (!j.is_array() || j.size() != 3 || !j[0].is_number() || !j[1].is_number() ||
        !j[2].is_number()) {
        child(v, path_ + "." + key).fail("expected [x, y, z]");
        return fallback;
    }
    return {j[0].get<float>(), j[1].get<float>(), j[2].get<float>()};
}

std::vector<float> Reader::numbers(const char* key, const std::string& what) {
    std::vector<float> out;
    const void* v = member(key);
    if (!v) return out;
    const json& j = node(v);
    if (!j.is_array()) {
        // Recorded on this reader, so the message carries the parent's path and `what` has to name
        // the member itself.
        fail(what);
        return out;
    }
    for (const json& item : j) {
        if (!item.is_number()) {
            fail(what);
            // One bad item drops the numbers already read: [10, 20, "x"] gives an empty list and a
            // failure.
            return {};
        }
        out.push_back(item.get<float>());
    }
    return out;
}

std::vector<Reader> Reader::array(const char* key) {
    std::vector<Reader> out;
    const void* v = member(key);
    if (!v) return out;
    const json& j = node(v);
    std::string at = path_ + "." + key;
    if (!j.is_array()) {
        child(v, at).fail("expected a list");
        return out;
    }
    // Item 2 of "a.json.track" gets the path "a.json.track[2]". The items' own types are not
    // checked here.
    for (size_t i = 0; i < j.size(); ++i)
        out.push_back(child(&j[i], at + "[" + std::to_string(i) + "]"));
    return out;
}

std::optional<Reader> Reader::object(const char* key) {
    const void* v = member(key);
    if (!v) return std::nullopt;
    return child(v, path_ + "." + key);
}

std::optional<std::string> Reader::optionalText(const char* key) const {
    const void* v = member(key);
    if (!v || !node(v).is_string()) return std::nullopt;
    return node(v).get<std::string>();
}

std::optional<double> Reader::optionalNumber(const char* key) const {
    const void* v = member(key);
    if (!v || !node(v).is_number()) return std::nullopt;
    return node(v).get<double>();
}

std::optional<bool> Reader::optionalBoolean(const char* key) const {
    const void* v = member(key);
    if (!v || !node(v).is_boolean()) return std::nullopt;
    return node(v).get<bool>();
}

std::vector<std::string> Reader::keys() const {
    std::vector<std::string> out;
    const json& j = node(node_);
    if (!j.is_object()) return out;
    // The library's plain json type keeps members sorted by name, so the keys come in that order
    // and not in the order of the text.
    for (auto it = j.begin(); it != j.end(); ++it) out.push_back(it.key());
    return out;
}

// ---- writer ----

struct Writer::Impl {
    ordered_json value;
};

Writer::Writer(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// The move operations and destructor are defaulted here, where Impl is complete, because
// unique_ptr needs the full type to delete it.
Writer::Writer(Writer&&) noexcept = default;
Writer& Writer::operator=(Writer&&) noexcept = default;
Writer::~Writer() = default;

Writer Writer::object() {
    return Writer(std::make_unique<Impl>(Impl{ordered_json::object()}));
}

Writer Writer::array() {
    return Writer(std::make_unique<Impl>(Impl{ordered_json::array()}));
}

Writer& Writer::add(std::string_view name, Writer value) {
    // A name added twice keeps its first place and takes the later value. add needs an object and
    // push an array; the library raises a type error when they are mixed up.
    impl_->value[std::string(name)] = std::move(value.impl_->value);
    return *this;
}
Writer& Writer::add(std::string_view name, int64_t value) {
    impl_->value[std::string(name)] = value;
    return *this;
}
Writer& Writer::add(std::string_view name, float value) {
    impl_->value[std::string(name)] = shortest(value);
    return *this;
}
Writer& Writer::add(std::string_view name, double value) {
    impl_->value[std::string(name)] = value;
    return *this;
}
Writer& Writer::add(std::string_view name, bool value) {
    impl_->value[std::string(name)] = value;
    return *this;
}
Writer& Writer::add(std::string_view name, std::string_view value) {
    impl_->value[std::string(name)] = std::string(value);
    return *this;
}

Writer& Writer::push(Writer value) {
    impl_->value.push_back(std::move(value.impl_->value));
    return *this;
}
Writer& Writer::push(int64_t value) {
    impl_->value.push_back(value);
    return *this;
}
Writer& Writer::push(float value) {
    impl_->value.push_back(shortest(value));
    return *this;
}
Writer& Writer::push(bool value) {
    impl_->value.push_back(value);
    return *this;
}
Writer& Writer::push(std::string_view value) {
    impl_->value.push_back(std::string(value));
    return *this;
}

std::string Writer::dump() const {
    // Invalid UTF-8 in a text is replaced rather than thrown over: the writer never fails.
    return impl_->value.dump(-1, ' ', false, ordered_json::error_handler_t::replace);
}

}  // namespace engine::json
