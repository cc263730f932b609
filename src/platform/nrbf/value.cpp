// The object model, type names and List<T> helpers.
#include <algorithm>
#include <array>

#include "platform/nrbf/format_internal.h"
#include "platform/nrbf/nrbf.h"

namespace engine::nrbf {

namespace {

// Primitive type of each Value::Storage alternative, by index.
constexpr std::array<PrimitiveType, std::variant_size_v<Value::Storage>> kPrimitiveByIndex = {
    PrimitiveType::None,   PrimitiveType::Boolean, PrimitiveType::Byte,     PrimitiveType::SByte,
    PrimitiveType::Char,   PrimitiveType::Int16,   PrimitiveType::UInt16,   PrimitiveType::Int32,
    PrimitiveType::UInt32, PrimitiveType::Int64,   PrimitiveType::UInt64,   PrimitiveType::Single,
    PrimitiveType::Double, PrimitiveType::Decimal, PrimitiveType::TimeSpan, PrimitiveType::DateTime,
    PrimitiveType::None,   PrimitiveType::None,    PrimitiveType::None,
};

// The first bracket opens the argument list and the second its only argument; listClassName closes
// both with "]]", and listElementName cuts both ends off again.
constexpr std::string_view kListPrefix = "System.Collections.Generic.List`1[[";

}  // namespace

// An empty library is what marks a system class, so passing {} selects SystemClass. The kind is
// worked out before library is moved from.
TypeInfo TypeInfo::ofClass(std::string name, std::string library) {
    BinaryType kind = library.empty() ? BinaryType::SystemClass : BinaryType::Class;
    return {kind, PrimitiveType::None, std::move(name), std::move(library)};
}

// Strings, objects and primitives have array kinds of their own. An array of anything else is
// expressed as a class whose name ends in "[]", keeping the element's library: Foo gives Foo[],
// and applying it again gives Foo[][]. Arrays of the built-in array kinds become system classes
// such as System.String[][]. detail::accepts relies on that suffix to tell arrays from objects.
TypeInfo TypeInfo::arrayOf(const TypeInfo& element) {
    switch (element.kind) {
        case BinaryType::Primitive:
            return arrayOf(element.primitive);
        case BinaryType::String:
            return {BinaryType::StringArray, PrimitiveType::None, {}, {}};
        case BinaryType::Object:
            return {BinaryType::ObjectArray, PrimitiveType::None, {}, {}};
        case BinaryType::Class:
        case BinaryType::SystemClass:
            return ofClass(element.className + "[]", element.library);
        case BinaryType::ObjectArray:
            return ofClass("System.Object[][]", {});
        case BinaryType::StringArray:
            return ofClass("System.String[][]", {});
        case BinaryType::PrimitiveArray:
            return ofClass("System." + std::string(primitiveName(element.primitive)) + "[][]", {});
    }
    return object();
}

// A null reference leaves v_ at its default, so it becomes an ordinary null Value and the variant
// does not end up holding an empty pointer. describe depends on this when it dereferences array()
// unchecked.
Value::Value(ClassRef v) {
    if (v) v_ = std::move(v);
}

Value::Value(ArrayRef v) {
    if (v) v_ = std::move(v);
}

// Looks the type up by variant index, so kPrimitiveByIndex must follow the order of Storage's
// alternatives; swapping two of them would still compile and report wrong types. None covers null,
// strings, objects and arrays alike, so callers must tell those apart themselves.
PrimitiveType Value::primitiveType() const {
    return kPrimitiveByIndex[v_.index()];
}

// The pointer is borrowed: it stays good only while some reference still holds the object. Null
// means the Value holds something else.
ClassObject* Value::object() const {
    const ClassRef* p = std::get_if<ClassRef>(&v_);
    return p ? p->get() : nullptr;
}

ArrayObject* Value::array() const {
    const ArrayRef* p = std::get_if<ArrayRef>(&v_);
    return p ? p->get() : nullptr;
}

// Null is tested first because primitiveType gives None for it too. Once primitives, strings and
// objects are ruled out only an array remains; its element type is wrapped by arrayOf, so an array
// of Int32 reads "Int32[]".
std::string Value::describe() const {
    if (isNull()) return "null";
    if (PrimitiveType p = primitiveType(); p != PrimitiveType::None)
        return std::string(primitiveName(p));
    if (string()) return "string";
    if (const ClassObject* o = object()) return "object " + o->className;
    return detail::describeType(TypeInfo::arrayOf(array()->elementType));
}

// The type is taken before value is moved away. A null value is typed as object, so a null string
// or class member needs the overload that takes a type.
ClassObject& ClassObject::add(std::string name, Value value) {
    TypeInfo type = typeOf(value);
    members.push_back({std::move(name), std::move(type), std::move(value)});
    return *this;
}

// Stores the declared type as given, without comparing it to the value. Neither overload looks for
// an existing member of the same name.
ClassObject& ClassObject::add(std::string name, TypeInfo type, Value value) {
    members.push_back({std::move(name), std::move(type), std::move(value)});
    return *this;
}

// Scans in insertion order, so with duplicate names the first one added wins.
const Member* ClassObject::find(std::string_view name) const {
    for (const Member& m : members)
        if (m.name == name) return &m;
    return nullptr;
}

Member* ClassObject::find(std::string_view name) {
    // The cast to const selects the other overload; without it this would call itself forever.
    // Removing const again is fine because this object was reached through a non-const pointer.
    return const_cast<Member*>(static_cast<const ClassObject*>(this)->find(name));
}

ClassRef makeObject(std::string className, std::string library) {
    auto obj = std::make_shared<ClassObject>();
    obj->className = std::move(className);
    obj->library = std::move(library);
    return obj;
}

ArrayRef makeArray(TypeInfo elementType, std::vector<Value> items) {
    auto arr = std::make_shared<ArrayObject>();
    arr->elementType = std::move(elementType);
    arr->items = std::move(items);
    return arr;
}

// Yields the narrowest type the value itself shows. Null carries no type, so it falls through to
// object, and a class object with an empty library comes out as a system class.
TypeInfo typeOf(const Value& value) {
    if (PrimitiveType p = value.primitiveType(); p != PrimitiveType::None) return TypeInfo::of(p);
    if (value.string()) return TypeInfo::string();
    if (const ClassObject* o = value.object()) return TypeInfo::ofClass(o->className, o->library);
    if (const ArrayObject* a = value.array()) return TypeInfo::arrayOf(a->elementType);
    return TypeInfo::object();
}

// The C++ type of each literal picks the Value alternative, and with it what primitiveType
// reports, so uint8_t{0} must not be shortened to 0. None gives a null Value, which makeList uses
// to pad lists of non-primitive elements.
Value zeroOf(PrimitiveType type) {
    switch (type) {
        case PrimitiveType::None:
            return {};
        case PrimitiveType::Boolean:
            return false;
        case PrimitiveType::Byte:
            return uint8_t{0};
        case PrimitiveType::Char:
            return char16_t{0};
        case PrimitiveType::Decimal:
            return Decimal{"0"};
        case PrimitiveType::Double:
            return 0.0;
        case PrimitiveType::Int16:
            return int16_t{0};
        case PrimitiveType::Int32:
            return int32_t{0};
        case PrimitiveType::Int64:
            return int64_t{0};
        case PrimitiveType::SByte:
            return int8_t{0};
        case PrimitiveType::Single:
            return 0.0f;
        case PrimitiveType::TimeSpan:
            return TimeSpan{};
        case PrimitiveType::DateTime:
            return DateTime{};
        case PrimitiveType::UInt16:
            return uint16_t{0};
        case PrimitiveType::UInt32:
            return uint32_t{0};
        case PrimitiveType::UInt64:
            return uint64_t{0};
    }
    return {};
}

// These strings are more than labels: qualifiedTypeName puts "System." in front of them to form
// .NET type names, so changing one changes the class names of lists.
std::string_view primitiveName(PrimitiveType type) {
    switch (type) {
        case PrimitiveType::None:
            return "None";
        case PrimitiveType::Boolean:
            return "Boolean";
        case PrimitiveType::Byte:
            return "Byte";
        case PrimitiveType::Char:
            return "Char";
        case PrimitiveType::Decimal:
            return "Decimal";
        case PrimitiveType::Double:
            return "Double";
        case PrimitiveType::Int16:
            return "Int16";
        case PrimitiveType::Int32:
            return "Int32";
        case PrimitiveType::Int64:
            return "Int64";
        case PrimitiveType::SByte:
            return "SByte";
        case PrimitiveType::Single:
            return "Single";
        case PrimitiveType::TimeSpan:
            return "TimeSpan";
        case PrimitiveType::DateTime:
            return "DateTime";
        case PrimitiveType::UInt16:
            return "UInt16";
        case PrimitiveType::UInt32:
            return "UInt32";
        case PrimitiveType::UInt64:
            return "UInt64";
    }
    return "None";
}

// Gives the type name, a comma and its assembly. Only Class carries its own library; all the other
// kinds belong to the system one. listClassName embeds the result as a generic argument, and
// withoutAssemblies strips the assembly part again.
std::string qualifiedTypeName(const TypeInfo& type) {
    const std::string system = ", " + std::string(kSystemLibrary);
    switch (type.kind) {
        case BinaryType::Primitive:
            return "System." + std::string(primitiveName(type.primitive)) + system;
        case BinaryType::String:
            return "System.String" + system;
        case BinaryType::Object:
            return "System.Object" + system;
        case BinaryType::Class:
            return type.className + ", " + type.library;
        case BinaryType::SystemClass:
            return type.className + system;
        case BinaryType::ObjectArray:
            return "System.Object[]" + system;
        case BinaryType::StringArray:
            return "System.String[]" + system;
        case BinaryType::PrimitiveArray:
            return "System." + std::string(primitiveName(type.primitive)) + "[]" + system;
    }
    return {};
}

// Turns "L[[N, lib]]" into "L[[N]]" and "D[[A, x],[B, y]]" into "D[[A],[B]]". The comma between
// two arguments survives because the innermost open bracket there is the list, not an argument. A
// comma outside all brackets is kept too, so a trailing assembly on the outermost name is not
// removed.
std::string withoutAssemblies(std::string_view s) {
    // Brackets open a generic argument list ('L', the first of "[["), one argument inside it
    // ('A') or an array rank ('R', "[]" or "[,]"). A comma directly inside an argument starts
    // its assembly name, which runs to the argument's closing bracket.
    std::string out;
    out.reserve(s.size());
    std::vector<char> open;
    for (size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        if (c == '[') {
            char kind = 'R';
            // Being directly inside a list is checked first, since any bracket there opens an
            // argument. Within an argument, "[[" starts a nested list, while "[]" and "[,]" are
            // ranks, which keeps the comma of "[,]" in the output.
            if (!open.empty() && open.back() == 'L')
                kind = 'A';
            else if (i + 1 < s.size() && s[i + 1] == '[')
                kind = 'L';
            open.push_back(kind);
        } else if (c == ']') {
            // The emptiness check lets a stray closing bracket be copied through instead of
            // popping an empty stack.
            if (!open.empty()) open.pop_back();
        } else if (c == ',' && !open.empty() && open.back() == 'A') {
            // Brackets inside the assembly name are counted, so only an unmatched "]" ends the
            // skip. The loop peeks at s[i + 1] to leave that bracket for the outer loop, which
            // must both pop it and copy it. If it is missing, the rest of the string is dropped.
            int depth = 0;
            while (i + 1 < s.size()) {
                char d = s[i + 1];
                if (d == '[') ++depth;
                if (d == ']' && depth-- == 0) break;
                ++i;
            }
            continue;
        }
        out += c;
    }
    return out;
}

// Lets the same generic type match when its arguments name different assemblies or versions. The
// plain comparison comes first and avoids building two strings when the names are identical.
bool sameTypeName(std::string_view a, std::string_view b) {
    return a == b || withoutAssemblies(a) == withoutAssemblies(b);
}

std::string listClassName(const TypeInfo& elementType) {
    return std::string(kListPrefix) + qualifiedTypeName(elementType) + "]]";
}

TypeInfo listTypeOf(const TypeInfo& elementType) {
    return TypeInfo::ofClass(listClassName(elementType), {});
}

// Five items with capacity 8 give an _items array of eight, the last three being padding, and a
// _size of 5. A capacity below the item count is raised to it, so no item is lost.
ClassRef makeList(const TypeInfo& elementType, std::vector<Value> items, size_t capacity,
                  int32_t version) {
    // Must be read before the resize, which would otherwise count the padding as items.
    auto size = static_cast<int32_t>(items.size());
    items.resize(std::max(capacity, items.size()),
                 zeroOf(elementType.kind == BinaryType::Primitive ? elementType.primitive
                                                                  : PrimitiveType::None));
    ClassRef list = makeObject(listClassName(elementType), {});
    // _size has to go in as an int32_t, because listItems accepts no other integer type.
    list->add("_items", TypeInfo::arrayOf(elementType), makeArray(elementType, std::move(items)))
        .add("_size", size)
        .add("_version", version);
    return list;
}

// Takes "System.Int32" from a list of Int32, whatever assembly the argument names, and returns an
// empty string for anything that is not a List`1. Assemblies are stripped first so that only the
// bare element name lies between prefix and "]]". An array of lists ends in "[]" and is therefore
// refused.
std::string listElementName(std::string_view className) {
    std::string name = withoutAssemblies(className);
    std::string_view n = name;
    // The length check rejects an empty element name and keeps the subtraction below from
    // wrapping.
    if (n.size() <= kListPrefix.size() + 2 || !n.starts_with(kListPrefix) || !n.ends_with("]]"))
        return {};
    return std::string(n.substr(kListPrefix.size(), n.size() - kListPrefix.size() - 2));
}

Result<std::vector<Value>> listItems(const Value& list) {
    if (const ClassObject* o = list.object()) return listItems(*o);
    return Error{"expected a List`1 object, found " + list.describe()};
}

// Returns the live items only: an _items array of eight with _size 5 gives five. The Values are
// copies, but the objects and arrays they refer to are shared with the list, so changes made
// through them show in both.
Result<std::vector<Value>> listItems(const ClassObject& list) {
    if (listElementName(list.className).empty())
        return Error{"expected a List`1 object, found " + list.className};
    const Member* items = list.find("_items");
    const Member* size = list.find("_size");
    // array() is null for a null member as well as for one of another type, so this single test
    // covers both.
    if (!items || !items->value.array()) return Error{list.className + " has no _items array"};
    if (!size || !size->value.get<int32_t>()) return Error{list.className + " has no Int32 _size"};
    const std::vector<Value>& all = items->value.array()->items;
    int32_t n = *size->value.get<int32_t>();
    // Without this bound the iterator range below could leave the vector. n equal to the array's
    // length is allowed, as a full list has no spare slots.
    if (n < 0 || static_cast<size_t>(n) > all.size())
        return Error{list.className + ": _size " + std::to_string(n) + " outside 0.." +
                     std::to_string(all.size())};
    return std::vector<Value>(all.begin(), all.begin() + n);
}

namespace detail {

// Takes the raw byte, so a tag that matches no record type still gets a printable answer.
std::string_view recordName(uint8_t tag) {
    switch (static_cast<RecordType>(tag)) {
        case RecordType::SerializedStreamHeader:
            return "SerializedStreamHeader";
        case RecordType::ClassWithId:
            return "ClassWithId";
        case RecordType::SystemClassWithMembers:
            return "SystemClassWithMembers";
        case RecordType::ClassWithMembers:
            return "ClassWithMembers";
        case RecordType::SystemClassWithMembersAndTypes:
            return "SystemClassWithMembersAndTypes";
        case RecordType::ClassWithMembersAndTypes:
            return "ClassWithMembersAndTypes";
        case RecordType::BinaryObjectString:
            return "BinaryObjectString";
        case RecordType::BinaryArray:
            return "BinaryArray";
        case RecordType::MemberPrimitiveTyped:
            return "MemberPrimitiveTyped";
        case RecordType::MemberReference:
            return "MemberReference";
        case RecordType::ObjectNull:
            return "ObjectNull";
        case RecordType::MessageEnd:
            return "MessageEnd";
        case RecordType::BinaryLibrary:
            return "BinaryLibrary";
        case RecordType::ObjectNullMultiple256:
            return "ObjectNullMultiple256";
        case RecordType::ObjectNullMultiple:
            return "ObjectNullMultiple";
        case RecordType::ArraySinglePrimitive:
            return "ArraySinglePrimitive";
        case RecordType::ArraySingleObject:
            return "ArraySingleObject";
        case RecordType::ArraySingleString:
            return "ArraySingleString";
        case RecordType::MethodCall:
            return "MethodCall";
        case RecordType::MethodReturn:
            return "MethodReturn";
    }
    return "unknown";
}

// Matches "X[]" and jagged "X[][]", but not a multidimensional "X[,]".
bool isArrayTypeName(std::string_view name) {
    return name.ends_with("[]");
}

// Decides whether a string, object or array may stand where declared is expected. element is read
// only after the shape has proved to be Array, so it may be null for other shapes but must be set
// for arrays.
bool accepts(const TypeInfo& declared, Shape shape, const TypeInfo* element) {
    switch (declared.kind) {
        case BinaryType::Primitive:
            return false;
        case BinaryType::Object:
            return true;
        case BinaryType::String:
            return shape == Shape::String;
        case BinaryType::Class:
        case BinaryType::SystemClass:
            // Only the shape is compared here; whether the class names agree is not checked.
            return shape == (isArrayTypeName(declared.className) ? Shape::Array : Shape::Object);
        case BinaryType::ObjectArray:
            // The element kind must match exactly: an array of strings does not pass as object[],
            // though it does pass for a member declared as plain object.
            return shape == Shape::Array && element->kind == BinaryType::Object;
        case BinaryType::StringArray:
            return shape == Shape::Array && element->kind == BinaryType::String;
        case BinaryType::PrimitiveArray:
            return shape == Shape::Array && element->kind == BinaryType::Primitive &&
                   element->primitive == declared.primitive;
    }
    return false;
}

// A lower bound on the encoded size of one value. Char and Decimal vary in length, being stored as
// UTF-8 and as length-prefixed text, so they count as 1. None also gives 1, which keeps the result
// above zero for every type.
size_t primitiveMinSize(PrimitiveType type) {
    switch (type) {
        case PrimitiveType::Boolean:
        case PrimitiveType::Byte:
        case PrimitiveType::SByte:
        case PrimitiveType::Char:
        case PrimitiveType::Decimal:
            return 1;
        case PrimitiveType::Int16:
        case PrimitiveType::UInt16:
            return 2;
        case PrimitiveType::Int32:
        case PrimitiveType::UInt32:
        case PrimitiveType::Single:
            return 4;
        case PrimitiveType::Double:
        case PrimitiveType::Int64:
        case PrimitiveType::UInt64:
        case PrimitiveType::TimeSpan:
        case PrimitiveType::DateTime:
            return 8;
        case PrimitiveType::None:
            return 1;
    }
    return 1;
}

// Checks a raw byte before it is treated as a PrimitiveType. Excluding 4 leaves fifteen codes, as
// many as there are named types besides None.
bool isPrimitive(uint8_t type) {
    return type >= 1 && type <= 16 && type != 4;
}

// Short wording for messages, without the assembly that qualifiedTypeName adds. Jagged arrays are
// classes in this model, so an array of string arrays reads "class System.String[][]".
std::string describeType(const TypeInfo& type) {
    switch (type.kind) {
        case BinaryType::Primitive:
            return std::string(primitiveName(type.primitive));
        case BinaryType::String:
            return "string";
        case BinaryType::Object:
            return "object";
        case BinaryType::Class:
        case BinaryType::SystemClass:
            return "class " + type.className;
        case BinaryType::ObjectArray:
            return "object[]";
        case BinaryType::StringArray:
            return "string[]";
        case BinaryType::PrimitiveArray:
            return std::string(primitiveName(type.primitive)) + "[]";
    }
    return "?";
}

}  // namespace detail

}  // namespace engine::nrbf
