// Wire constants and type rules shared by the reader and the writer. No promise to other modules.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/nrbf/nrbf.h"

namespace engine::nrbf::detail {

enum class RecordType : uint8_t {
    SerializedStreamHeader = 0,
    ClassWithId = 1,
    SystemClassWithMembers = 2,
    ClassWithMembers = 3,
    SystemClassWithMembersAndTypes = 4,
    ClassWithMembersAndTypes = 5,
    BinaryObjectString = 6,
    BinaryArray = 7,
    MemberPrimitiveTyped = 8,
    MemberReference = 9,
    ObjectNull = 10,
    MessageEnd = 11,
    BinaryLibrary = 12,
    ObjectNullMultiple256 = 13,
    ObjectNullMultiple = 14,
    ArraySinglePrimitive = 15,
    ArraySingleObject = 16,
    ArraySingleString = 17,
    MethodCall = 21,
    MethodReturn = 22,
};

/// BinaryArray's layout byte. Only Single and Jagged (rank 1, zero-based) are supported.
enum class ArrayLayout : uint8_t { Single = 0, Jagged = 1, Rectangular = 2 };

/// Record name for messages ("ClassWithId"), or "unknown" for tags outside the format.
std::string_view recordName(uint8_t tag);

/// What a slot holds when it refers to something other than a primitive.
enum class Shape { String, Object, Array };

/// Whether a slot declared `declared` may hold a thing of `shape`; `element` is the element
/// type when `shape` is Array. Class names are not compared: a member declared as a base class
/// holds objects of derived classes.
bool accepts(const TypeInfo& declared, Shape shape, const TypeInfo* element);

/// "PlayerCar[]" and "System.Int32[][]" name arrays.
bool isArrayTypeName(std::string_view name);

/// Bytes a primitive takes on the wire; the shortest form for Char and Decimal (1).
size_t primitiveMinSize(PrimitiveType type);

/// True for the primitive types a stream may carry (not None, not the unused 4).
bool isPrimitive(uint8_t type);

/// Short text of a declared type for messages: "Int32", "string", "object", "class PlayerCar",
/// "Int32[]", "string[]", "object[]".
std::string describeType(const TypeInfo& type);

}  // namespace engine::nrbf::detail
