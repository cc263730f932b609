// A generic object graph for .NET binary-formatter streams (MS-NRBF), with a reader that treats
// every input as hostile and a writer whose output a .NET runtime reads back into classes of the
// same names and member layout.
//
// The graph holds class objects and single-dimension arrays; strings and primitives are plain
// values. Objects are shared through shared_ptr: a graph read from a file is acyclic (the reader
// refuses cycles), so it frees itself. A graph built by hand must stay acyclic too, or it leaks.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/core/result.h"

namespace engine::nrbf {

/// Primitive types as numbered on the wire. None marks "not a primitive".
enum class PrimitiveType : uint8_t {
    None = 0,
    Boolean = 1,
    Byte = 2,
    Char = 3,
    Decimal = 5,
    Double = 6,
    Int16 = 7,
    Int32 = 8,
    Int64 = 9,
    SByte = 10,
    Single = 11,
    TimeSpan = 12,
    DateTime = 13,
    UInt16 = 14,
    UInt32 = 15,
    UInt64 = 16,
};

/// How a member or an array element is declared, as numbered on the wire.
enum class BinaryType : uint8_t {
    Primitive = 0,
    String = 1,
    Object = 2,  ///< anything: boxed primitives, strings, objects, arrays
    SystemClass = 3,
    Class = 4,
    ObjectArray = 5,
    StringArray = 6,
    PrimitiveArray = 7,
};

/// The assembly that system classes live in, as .NET names it in generic type arguments.
inline constexpr std::string_view kSystemLibrary =
    "mscorlib, Version=4.0.0.0, Culture=neutral, PublicKeyToken=b77a5c561934e089";

/// Declared type of a member or of an array's elements.
struct TypeInfo {
    BinaryType kind = BinaryType::Object;
    PrimitiveType primitive = PrimitiveType::None;  ///< for Primitive and PrimitiveArray
    std::string className;                          ///< for Class and SystemClass
    std::string library;                            ///< for Class: assembly name

    static TypeInfo of(PrimitiveType p) { return {BinaryType::Primitive, p, {}, {}}; }
    static TypeInfo string() { return {BinaryType::String, PrimitiveType::None, {}, {}}; }
    static TypeInfo object() { return {}; }
    /// A class of `library`, or a system class when `library` is empty.
    static TypeInfo ofClass(std::string name, std::string library);
    static TypeInfo arrayOf(PrimitiveType p) { return {BinaryType::PrimitiveArray, p, {}, {}}; }
    /// The declared type of an array whose elements are declared `element` (`PlayerCar[]` for
    /// a class, StringArray for strings and so on).
    static TypeInfo arrayOf(const TypeInfo& element);

    bool operator==(const TypeInfo&) const = default;
};

/// System.Decimal, kept as the text the wire carries ("12.50").
struct Decimal {
    std::string text;
    bool operator==(const Decimal&) const = default;
};
/// System.TimeSpan in ticks of 100 ns.
struct TimeSpan {
    int64_t ticks = 0;
    bool operator==(const TimeSpan&) const = default;
};
/// System.DateTime as stored: ticks in the low 62 bits, the kind in the top two.
struct DateTime {
    uint64_t raw = 0;
    bool operator==(const DateTime&) const = default;
};

struct ClassObject;
struct ArrayObject;
using ClassRef = std::shared_ptr<ClassObject>;
using ArrayRef = std::shared_ptr<ArrayObject>;

/// One member or array item: null, a primitive, a string, or a reference to an object or array.
class Value {
  public:
    using Storage = std::variant<std::monostate, bool, uint8_t, int8_t, char16_t, int16_t, uint16_t,
                                 int32_t, uint32_t, int64_t, uint64_t, float, double, Decimal,
                                 TimeSpan, DateTime, std::string, ClassRef, ArrayRef>;

    Value() = default;
    Value(std::nullptr_t) {}
    Value(bool v) : v_(v) {}
    Value(uint8_t v) : v_(v) {}
    Value(int8_t v) : v_(v) {}
    Value(char16_t v) : v_(v) {}
    Value(int16_t v) : v_(v) {}
    Value(uint16_t v) : v_(v) {}
    Value(int32_t v) : v_(v) {}
    Value(uint32_t v) : v_(v) {}
    Value(int64_t v) : v_(v) {}
    Value(uint64_t v) : v_(v) {}
    Value(float v) : v_(v) {}
    Value(double v) : v_(v) {}
    Value(Decimal v) : v_(std::move(v)) {}
    Value(TimeSpan v) : v_(v) {}
    Value(DateTime v) : v_(v) {}
    Value(std::string v) : v_(std::move(v)) {}
    Value(std::string_view v) : v_(std::string(v)) {}
    Value(const char* v) : v_(std::string(v)) {}
    Value(ClassRef v);
    Value(ArrayRef v);
    Value(char) = delete;  // a C char is neither Byte nor Char: say which

    bool isNull() const { return v_.index() == 0; }
    /// The primitive type held, or None for null, strings, objects and arrays.
    PrimitiveType primitiveType() const;
    /// The held value if it is exactly a T (int32_t, float, std::string, ClassRef...), else null.
    template <class T>
    const T* get() const {
        return std::get_if<T>(&v_);
    }
    template <class T>
    T* get() {
        return std::get_if<T>(&v_);
    }
    const std::string* string() const { return get<std::string>(); }
    /// The referenced object or array, or nullptr.
    ClassObject* object() const;
    ArrayObject* array() const;
    /// A short description for error messages: "Int32", "string", "object PlayerCar", "null".
    std::string describe() const;

    const Storage& storage() const { return v_; }

  private:
    Storage v_;
};

/// One member of a class object, in file order.
struct Member {
    std::string name;
    TypeInfo type;
    Value value;
};

/// An instance of a class. `library` is the assembly name ("Varnok, Version=1.0.0.0, ...");
/// empty for system classes such as List`1.
struct ClassObject {
    std::string className;
    std::string library;
    std::vector<Member> members;

    /// Appends a member whose declared type follows from the value (Int32 for int32_t, Class
    /// for an object of a named library, PrimitiveArray for an array of primitives...). Null
    /// values are declared Object: use the other overload to declare a null string or object.
    ClassObject& add(std::string name, Value value);
    ClassObject& add(std::string name, TypeInfo type, Value value);
    const Member* find(std::string_view name) const;
    Member* find(std::string_view name);
};

/// A single-dimension, zero-based array.
struct ArrayObject {
    TypeInfo elementType;
    std::vector<Value> items;
};

ClassRef makeObject(std::string className, std::string library);
ArrayRef makeArray(TypeInfo elementType, std::vector<Value> items);

/// The declared type that `value` gets from ClassObject::add(name, value).
TypeInfo typeOf(const Value& value);
/// The zero of a primitive type (false, 0, 0.0f...); null for None.
Value zeroOf(PrimitiveType type);
/// Wire name of a primitive type ("Int32"); "None" for None.
std::string_view primitiveName(PrimitiveType type);
/// .NET's full name of an element type as it appears inside a generic's brackets:
/// "PlayerCar, Varnok, Version=..." or "System.Int32, mscorlib, ...".
std::string qualifiedTypeName(const TypeInfo& type);

/// A type name with the assembly parts of generic arguments removed, so that names written by
/// differently named assemblies compare equal:
/// "System.Collections.Generic.List`1[[PlayerCar, Varnok, Version=1.0.0.0, ...]]" becomes
/// "System.Collections.Generic.List`1[[PlayerCar]]".
std::string withoutAssemblies(std::string_view typeName);
/// True when two class names match once assembly names are ignored.
bool sameTypeName(std::string_view a, std::string_view b);

// --- System.Collections.Generic.List<T> --------------------------------------------------------

/// Class name of List<T> for the element type, e.g. "System.Collections.Generic.List`1[[PlayerCar,
/// Varnok, Version=1.0.0.0, Culture=neutral, PublicKeyToken=null]]".
std::string listClassName(const TypeInfo& elementType);
/// The declared type of a List<T> member, for declaring one that is null; a member added with a
/// list value gets it by itself.
TypeInfo listTypeOf(const TypeInfo& elementType);
/// A List<T> laid out as .NET stores one: `_items` (an array of `capacity` slots, those past the
/// items holding null or the primitive's zero), `_size` and `_version`. A capacity below the
/// item count is raised to it.
ClassRef makeList(const TypeInfo& elementType, std::vector<Value> items, size_t capacity = 0,
                  int32_t version = 0);
/// The element type name of a List<T> class name with assemblies removed ("PlayerCar",
/// "System.Int32"), or an empty string when `className` names no List<T>.
std::string listElementName(std::string_view className);
/// The live items (the first `_size` of `_items`) of a List<T> object.
Result<std::vector<Value>> listItems(const Value& list);
Result<std::vector<Value>> listItems(const ClassObject& list);

// --- Reading and writing -----------------------------------------------------------------------

/// Bounds on what one read may build. Input size bounds most counts already; these cap what
/// runs of nulls and shared strings could otherwise blow up, and the recursion of any walk.
struct ReadLimits {
    size_t maxObjects = 100'000;  ///< class objects, arrays and strings with an object id
    size_t maxValues = 1u << 20;  ///< members plus array items, all objects together
    size_t maxDepth = 64;         ///< longest chain of nested or referenced objects (at most 1000)
    size_t maxStringBytes = 16u << 20;  ///< text held by all strings, copies included
};

/// Decodes one stream. Any malformed, truncated, cyclic or over-limit input gives an error that
/// says what is wrong and at which byte. Bytes after the end record are ignored.
Result<Value> read(std::span<const uint8_t> bytes, const ReadLimits& limits = {});

/// Encodes `root` (a class object or an array) as .NET's formatter does: the header, each
/// library before its first use, the root, then every referenced object breadth first, and the
/// end record. Equal strings are written once. Fails, naming the member, when a value does not
/// fit its declared type.
Result<std::vector<uint8_t>> write(const Value& root);

}  // namespace engine::nrbf
