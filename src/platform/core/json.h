// JSON for the game's data, behind the engine's own types: a checked reader of documents (level
// files, answers of web services) that names the field that failed, and a writer of compact text
// whose object members keep the order they were added in. The game never sees the library
// underneath.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/result.h"

namespace engine::json {

/// Reads the members of one JSON object of a document, checking each; the first failure is kept
/// with the path of its field, e.g. "level_01.json.track[3].radius: must lie between 3 and 1000".
/// Absent members give the fallback. Readers of one document share its first error.
class Reader {
  public:
    /// Parses `text`, which must hold an object; `origin` (a file name) starts every path.
    static Result<Reader> parse(std::string_view text, const std::string& origin);

    bool ok() const;
    /// The first failure, with its path; empty while all is well.
    const std::string& error() const;
    /// Records a failure at this object (only the first of the document is kept).
    void fail(const std::string& what);
    /// Where this object lies in the document ("origin.track[2]").
    const std::string& path() const { return path_; }

    bool has(const char* key) const;
    /// A number between `lo` and `hi`.
    float number(const char* key, float fallback, float lo = -1e6f, float hi = 1e6f);
    bool boolean(const char* key, bool fallback);
    std::string text(const char* key, std::string fallback = {});
    /// A list of three numbers.
    Vec3 vec3(const char* key, Vec3 fallback);
    /// A list of numbers; `what` names it in the failure ("checkpoints must be a list of
    /// distances"). Absent: none.
    std::vector<float> numbers(const char* key, const std::string& what);
    /// The items of a list member, each read as an object. Absent: none.
    std::vector<Reader> array(const char* key);
    /// An object member; nothing when absent.
    std::optional<Reader> object(const char* key);

    /// Lenient reads for answers of services: a member of another type counts as absent and
    /// fails nothing.
    std::optional<std::string> optionalText(const char* key) const;
    std::optional<double> optionalNumber(const char* key) const;
    std::optional<bool> optionalBoolean(const char* key) const;
    /// The names of this object's members.
    std::vector<std::string> keys() const;

    struct Document;

  private:
    Reader(std::shared_ptr<Document> doc, const void* node, std::string path);
    Reader child(const void* node, std::string path) const;
    const void* member(const char* key) const;

    std::shared_ptr<Document> doc_;
    const void* node_ = nullptr;
    std::string path_;
};

/// Builds one JSON value: an object whose members keep their order, or an array.
class Writer {
  public:
    static Writer object();
    static Writer array();
    Writer(Writer&&) noexcept;
    Writer& operator=(Writer&&) noexcept;
    ~Writer();

    /// Adds an object member.
    Writer& add(std::string_view name, Writer value);
    Writer& add(std::string_view name, int64_t value);
    Writer& add(std::string_view name, int32_t value) { return add(name, int64_t{value}); }
    /// Written in the shortest form that reads back as the same float: 0.1f is "0.1".
    Writer& add(std::string_view name, float value);
    Writer& add(std::string_view name, double value);
    Writer& add(std::string_view name, bool value);
    Writer& add(std::string_view name, std::string_view value);
    Writer& add(std::string_view name, const char* value) {
        return add(name, std::string_view(value));
    }
    Writer& add(std::string_view name, const std::string& value) {
        return add(name, std::string_view(value));
    }
    /// Appends an array item.
    Writer& push(Writer value);
    Writer& push(int64_t value);
    Writer& push(int32_t value) { return push(int64_t{value}); }
    Writer& push(float value);
    Writer& push(bool value);
    Writer& push(std::string_view value);
    Writer& push(const char* value) { return push(std::string_view(value)); }
    Writer& push(const std::string& value) { return push(std::string_view(value)); }

    /// Compact UTF-8 text.
    std::string dump() const;

    struct Impl;

  private:
    explicit Writer(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine::json
