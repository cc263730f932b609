/*
 * Reads the members of one class object by name and type, and gathers failure in one error string
 * shared by a reader and all readers made from it. Look-ups go through member(), which reports a
 * missing name; the typed getters then check the value and return a default on a mismatch. Only
 * the first error is kept, with its path from the root, so a caller can read many members in a row
 * and check for failure once at the end.
 */
#include "platform/nrbf/member_reader.h"

namespace engine::nrbf {

// Starts a new error string, with the class name as the root of every path.
MemberReader::MemberReader(const Value& value, std::string_view className)
    : MemberReader(std::make_shared<std::string>(), std::string(className), value, className) {}

// child() and objectList() pass their own error string in here, so a failure deep in the graph
// also shows in the root reader.
MemberReader::MemberReader(std::shared_ptr<std::string> error, std::string path, const Value& value,
                           std::string_view className)
    : error_(std::move(error)), path_(std::move(path)), holder_(value) {
    const ClassObject* o = value.object();
    if (!o) {
        fail("expected an object of " + std::string(className) + ", found " + value.describe());
        return;
    }
    if (!sameTypeName(o->className, className)) {
        fail("expected an object of " + std::string(className) + ", found one of " + o->className);
        return;
    }
    // Set only once both checks have passed; member() and has() test it before use.
    object_ = o;
}

// Keeps the first message, since later ones are often just its consequences.
void MemberReader::fail(std::string_view message) {
    if (error_->empty()) *error_ = path_ + ": " + std::string(message);
}

// Under a root "Save", a missing "level" in the child "car" reads "Save.car.level: missing".
void MemberReader::failAt(std::string_view name, std::string_view message) {
    if (error_->empty()) *error_ = path_ + "." + std::string(name) + ": " + std::string(message);
}

// Records no error, so it is the way to test for an optional member before reading it.
bool MemberReader::has(std::string_view name) const {
    return object_ && object_->find(name) != nullptr;
}

// Returns null without a new message once something has failed, so callers need only fall back to
// their default.
const Member* MemberReader::member(std::string_view name) {
    if (!ok() || !object_) return nullptr;
    const Member* m = object_->find(name);
    if (!m) failAt(name, "missing");
    return m;
}

// A missing member records an error and gives false, so false alone does not prove that there is a
// value.
bool MemberReader::isNull(std::string_view name) {
    const Member* m = member(name);
    return m && m->value.isNull();
}

// `type` serves only the message, while T decides what is accepted; each wrapper below must pass a
// matching pair.
template <class T>
T MemberReader::primitive(std::string_view name, PrimitiveType type) {
    const Member* m = member(name);
    if (!m) return T{};
    if (const T* v = m->value.get<T>()) return *v;
    failAt(name, "expected " + std::string(primitiveName(type)) + ", found " + m->value.describe());
    return T{};
}

bool MemberReader::boolean(std::string_view name) {
    return primitive<bool>(name, PrimitiveType::Boolean);
}
uint8_t MemberReader::byte(std::string_view name) {
    return primitive<uint8_t>(name, PrimitiveType::Byte);
}
int16_t MemberReader::int16(std::string_view name) {
    return primitive<int16_t>(name, PrimitiveType::Int16);
}
int32_t MemberReader::int32(std::string_view name) {
    return primitive<int32_t>(name, PrimitiveType::Int32);
}
int64_t MemberReader::int64(std::string_view name) {
    return primitive<int64_t>(name, PrimitiveType::Int64);
}
float MemberReader::single(std::string_view name) {
    return primitive<float>(name, PrimitiveType::Single);
}
double MemberReader::float64(std::string_view name) {
    return primitive<double>(name, PrimitiveType::Double);
}

// A null string is no error and reads as empty; isNull() tells the two apart.
std::string MemberReader::string(std::string_view name) {
    const Member* m = member(name);
    if (!m || m->value.isNull()) return {};
    if (const std::string* s = m->value.string()) return *s;
    failAt(name, "expected a string, found " + m->value.describe());
    return {};
}

Value MemberReader::value(std::string_view name) {
    const Member* m = member(name);
    return m ? m->value : Value{};
}

// If the look-up failed, the empty Value makes the constructor fail as well, but the earlier
// message stays. A member that is present but null is an error here, unlike in string() and
// listOf().
MemberReader MemberReader::child(std::string_view name, std::string_view className) {
    const Member* m = member(name);
    return MemberReader(error_, path_ + "." + std::string(name), m ? m->value : Value{}, className);
}

// Shared by all the list getters. A null list gives no items and no error, the same result as an
// empty list.
std::vector<Value> MemberReader::listOf(std::string_view name, std::string_view elementName) {
    const Member* m = member(name);
    if (!m || m->value.isNull()) return {};
    const ClassObject* list = m->value.object();
    std::string element = list ? listElementName(list->className) : std::string();
    // An empty element name covers both a value that is no object and an object that is no list.
    // This compares the list's declared element type; the callers check the items themselves.
    if (element.empty() || !sameTypeName(element, elementName)) {
        failAt(name, "expected a List`1 of " + std::string(elementName) + ", found " +
                         m->value.describe());
        return {};
    }
    Result<std::vector<Value>> items = listItems(*list);
    if (!items) {
        failAt(name, items.error());
        return {};
    }
    return std::move(items).value();
}

// Yields one reader per item even when some fail. Each constructor checks its own item, so a null
// or an object of another class is reported with its index, as in "Save.cars[2]".
std::vector<MemberReader> MemberReader::objectList(std::string_view name,
                                                   std::string_view className) {
    std::vector<MemberReader> out;
    std::vector<Value> items = listOf(name, className);
    out.reserve(items.size());
    for (size_t i = 0; i < items.size(); ++i)
        out.push_back(MemberReader(error_,
                                   path_ + "." + std::string(name) + "[" + std::to_string(i) + "]",
                                   items[i], className));
    return out;
}

// Here `type` matters beyond the message: it also names the element type the list must have, so
// Int32 asks for "System.Int32".
template <class T>
std::vector<T> MemberReader::primitiveList(std::string_view name, PrimitiveType type) {
    std::vector<T> out;
    std::vector<Value> items = listOf(name, "System." + std::string(primitiveName(type)));
    out.reserve(items.size());
    for (size_t i = 0; i < items.size(); ++i) {
        const T* v = items[i].get<T>();
        if (!v) {
            failAt(
                std::string(name) + "[" + std::to_string(i) + "]",
                "expected " + std::string(primitiveName(type)) + ", found " + items[i].describe());
            // One wrong item discards those already read; the caller never gets a partial list.
            return {};
        }
        out.push_back(*v);
    }
    return out;
}

std::vector<int32_t> MemberReader::int32List(std::string_view name) {
    return primitiveList<int32_t>(name, PrimitiveType::Int32);
}
std::vector<float> MemberReader::singleList(std::string_view name) {
    return primitiveList<float>(name, PrimitiveType::Single);
}
std::vector<bool> MemberReader::booleanList(std::string_view name) {
    return primitiveList<bool>(name, PrimitiveType::Boolean);
}

std::vector<std::string> MemberReader::stringList(std::string_view name) {
    std::vector<std::string> out;
    std::vector<Value> items = listOf(name, "System.String");
    for (size_t i = 0; i < items.size(); ++i) {
        const std::string* s = items[i].string();
        if (!s && !items[i].isNull()) {
            failAt(std::string(name) + "[" + std::to_string(i) + "]",
                   "expected a string, found " + items[i].describe());
            return {};
        }
        // A null item becomes an empty string rather than being skipped, so positions still match
        // the list.
        out.push_back(s ? *s : std::string());
    }
    return out;
}

}  // namespace engine::nrbf
