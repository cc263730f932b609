/*
 * Turns a graph of values into one line of JSON by a recursive walk that appends to a single
 * string. JsonWriter::value picks the scalar overload for what a value holds; objects and arrays
 * send their children back through value() one level deeper. The set of addresses open on the
 * current path cuts cycles, and the depth limit bounds the recursion.
 */
#include "platform/nrbf/dump.h"

#include <charconv>
#include <unordered_set>

namespace engine::nrbf {

namespace {

constexpr int kMaxJsonDepth = 200;

void jsonString(std::string& out, std::string_view s) {
    out += '"';
    for (char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            // Room for the six characters of the escape and the terminator.
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", static_cast<unsigned>(c));
            out += buf;
        } else {
            out += c;
        }
    }
    out += '"';
}

template <class T>
void number(std::string& out, T v) {
    char buf[400];
    std::to_chars_result r;
    if constexpr (std::is_floating_point_v<T>) {
        // Shortest digits that read back the same; fixed notation for everyday magnitudes, so
        // 500000 prints as 500000 and not 5e+05.
        T a = v < 0 ? -v : v;
        // Zero needs its own test because it lies below the lower bound. 1e15 is just outside the
        // range and prints as 1e+15.
        bool fixed = a == 0 || (a >= T(1e-5) && a < T(1e15));
        r = fixed ? std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed)
                  : std::to_chars(buf, buf + sizeof buf, v);
    } else {
        r = std::to_chars(buf, buf + sizeof buf, v);
    }
    // If the conversion failed the range is empty and nothing is appended.
    out.append(buf, r.ec == std::errc() ? r.ptr : buf);
}

class JsonWriter {
  public:
    std::string out;

    void value(const Value& v, int depth) {
        // The root is level 0, so level 200 still prints and level 201 does not.
        if (depth > kMaxJsonDepth) {
            out += "\"<deep>\"";
            return;
        }
        std::visit([&](const auto& x) { scalar(x, depth); }, v.storage());
    }

  private:
    void scalar(std::monostate, int) { out += "null"; }
    void scalar(bool b, int) { out += b ? "true" : "false"; }
    // Printed as its code unit, so 'A' gives 65.
    void scalar(char16_t c, int) { number(out, static_cast<unsigned>(c)); }
    void scalar(const Decimal& d, int) { out += d.text; }
    void scalar(TimeSpan t, int) { number(out, t.ticks); }
    void scalar(DateTime t, int) { number(out, t.raw); }
    void scalar(const std::string& s, int) { jsonString(out, s); }
    // bool and char16_t are arithmetic too, but the plain overloads above win over a template on
    // an equal match.
    template <class T>
    void scalar(T x, int) requires std::is_arithmetic_v<T> {
        number(out, x);
    }

    void scalar(const ClassRef& obj, int depth) {
        if (!enter(obj.get())) return;
        if (!listElementName(obj->className).empty()) {
            // When the items cannot be read, the object is printed member by member below instead,
            // so the dump still shows it.
            if (Result<std::vector<Value>> items = listItems(*obj)) {
                sequence(*items, depth);
                leave(obj.get());
                return;
            }
        }
        out += '{';
        for (size_t i = 0; i < obj->members.size(); ++i) {
            if (i) out += ',';
            jsonString(out, obj->members[i].name);
            out += ':';
            value(obj->members[i].value, depth + 1);
        }
        out += '}';
        leave(obj.get());
    }

    void scalar(const ArrayRef& arr, int depth) {
        if (!enter(arr.get())) return;
        sequence(arr->items, depth);
        leave(arr.get());
    }

    void sequence(const std::vector<Value>& items, int depth) {
        out += '[';
        for (size_t i = 0; i < items.size(); ++i) {
            if (i) out += ',';
            value(items[i], depth + 1);
        }
        out += ']';
    }

    // Each true result must be paired with leave() on every way out. Since leave() takes the
    // address off again, an object referred to twice side by side prints in full twice, and only
    // one met inside itself becomes a cycle.
    bool enter(const void* p) {
        if (open_.insert(p).second) return true;
        out += "\"<cycle>\"";
        return false;
    }
    void leave(const void* p) { open_.erase(p); }

    std::unordered_set<const void*> open_;
};

}  // namespace

std::string toJson(const Value& value) {
    JsonWriter w;
    w.value(value, 0);
    // A member is not moved on return by itself; without std::move the whole text would be copied.
    return std::move(w.out);
}

}  // namespace engine::nrbf
