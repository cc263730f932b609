// Type-checked reading of class objects by member name, for mapping a decoded graph onto a
// program's own records.
//
//     nrbf::MemberReader r(root, "PlayerDataSerializeable");
//     record.PlayerGold = r.int32("PlayerGold");
//     for (nrbf::MemberReader car : r.objectList("CarsList", "PlayerCar"))
//         record.CarsList.push_back({car.int32("ID"), ...});
//     if (!r.ok()) return Error{r.error()};
//
// A reader and all readers made from it share one error: the first failure is kept (with the
// path to the member, "PlayerDataSerializeable.CarsList[2].Speed: expected Single, found Int32")
// and every later call returns a zero value, so a caller reads all fields and checks once.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/nrbf/nrbf.h"

namespace engine::nrbf {

class MemberReader {
  public:
    /// Reads `value`, which must be an object whose class name matches `className` once
    /// assembly names are ignored.
    MemberReader(const Value& value, std::string_view className);

    bool ok() const { return error_->empty(); }
    const std::string& error() const { return *error_; }
    /// Records a failure of the caller's own (a value out of range...) under this object's path.
    void fail(std::string_view message);

    /// The object read, or nullptr once an error has been recorded for it.
    const ClassObject* object() const { return object_; }
    bool has(std::string_view name) const;
    bool isNull(std::string_view name);

    bool boolean(std::string_view name);
    uint8_t byte(std::string_view name);
    int16_t int16(std::string_view name);
    int32_t int32(std::string_view name);
    int64_t int64(std::string_view name);
    float single(std::string_view name);
    double float64(std::string_view name);
    /// A string member; null reads as the empty string.
    std::string string(std::string_view name);
    /// The raw value of a member of any type; null when missing (and the error is recorded).
    Value value(std::string_view name);

    /// A nested object of the given class; a reader with an error when it is missing, null or
    /// of another class.
    MemberReader child(std::string_view name, std::string_view className);
    /// A List<T> member whose items are objects of `className`; null lists read as empty. A
    /// null item records an error.
    std::vector<MemberReader> objectList(std::string_view name, std::string_view className);
    /// A List<T> member of primitives; null lists read as empty.
    std::vector<int32_t> int32List(std::string_view name);
    std::vector<float> singleList(std::string_view name);
    std::vector<bool> booleanList(std::string_view name);
    /// A List<string> member; null lists and null items read as empty.
    std::vector<std::string> stringList(std::string_view name);

  private:
    MemberReader(std::shared_ptr<std::string> error, std::string path, const Value& value,
                 std::string_view className);
    const Member* member(std::string_view name);
    template <class T>
    T primitive(std::string_view name, PrimitiveType type);
    template <class T>
    std::vector<T> primitiveList(std::string_view name, PrimitiveType type);
    std::vector<Value> listOf(std::string_view name, std::string_view elementName);
    void failAt(std::string_view name, std::string_view message);

    std::shared_ptr<std::string> error_;
    std::string path_;
    const ClassObject* object_ = nullptr;
    Value holder_;  // keeps the object alive for as long as the reader
};

}  // namespace engine::nrbf
