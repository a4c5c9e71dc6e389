// A node of a parsed JSON document and the byte-by-byte reader that fills it,
// with the path lookups and typed conversions the configuration records use.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "json/EJSONException.h"
#include "json/TJSONArena.h"
#include "json/TJSONStream.h"
#include "json/TJSONText.h"

enum class TJSONValueType : std::uint8_t { jtString, jtNumber, jtObject, jtArray, jtBoolean, jtNull };

class TJSONValue final {
public:
    // Deepest nesting of objects and arrays a load accepts; one more raises
    // "nesting too deep at pos %d" at the opening bracket.
    static constexpr int MaxDepth = 512;
    // Longest string (value or member name) a load accepts, in bytes.
    static constexpr std::size_t MaxStringLength = 1024;

    TJSONValue() = default;
    ~TJSONValue();
    TJSONValue(const TJSONValue&) = delete;
    TJSONValue& operator=(const TJSONValue&) = delete;

    // Destroys the children, empties Name and Text, makes the node jtNull; Number stays.
    void Clear();
    // Reads the whole file, then parses it with an empty name; raises EJSONException,
    // or EJSONFileError with the system's text when the file cannot be read.
    void LoadFromFile(std::string_view fileName);
    // Parses one value from the stream's position; raises EJSONException. On return
    // the stream stands right behind the value. After a fault the node keeps the
    // children completed before it.
    void LoadFromStream(TJSONStream& stream, std::string_view name);
    // Appends the child; the node takes ownership.
    void AddValue(std::unique_ptr<TJSONValue> child);

    // Number of children, 0 for a node without any.
    int Count() const;
    // The child at the position, or null when the position is out of range.
    TJSONValue* GetByIndex(int position) const;
    // The first child of an object or array with this name, or null.
    TJSONValue* FindByName(std::string_view name) const;
    // The node at a '/'-separated path ("" is the node itself), or null; never raises.
    TJSONValue* ByPath(std::string_view path) const;
    bool PathExist(std::string_view path) const;
    bool IsNull(std::string_view path) const;
    bool IsArray(std::string_view path) const;
    bool IsObject(std::string_view path) const;
    bool IsString(std::string_view path) const;

    // Number of a jtNumber; raises "can't convert this value to number" otherwise.
    double AsNumber() const;
    // AsNumber rounded, halves to even; raises "can't convert this value to integer"
    // when the result does not fit into 64 bits.
    std::int64_t AsInteger() const;
    // Number != 0 for jtNumber and jtBoolean; raises "can't convert this value to boolean" otherwise.
    bool AsBoolean() const;
    // Text, number text (15 significant digits), "true"/"false", "null"; raises
    // "can't get string value from this element" for objects and arrays.
    std::string AsString() const;

    // Lookups with a default; they never raise.
    std::string DefValue(std::string_view path, std::string_view def) const;
    std::string DefValue(std::string_view path, const char* def) const {
        return DefValue(path, std::string_view(def));
    }
    bool DefValue(std::string_view path, bool def) const;
    // AsInteger cut to its low 32 bits, or the default.
    std::int32_t DefValue(std::string_view path, std::int32_t def) const;

    // The decimal text of a number as AsString gives it.
    static std::string NumberToText(double value);

    // Name and Text read like constant std::strings (see TJSONText): after a load
    // they point into the tree's arena, and assigning to them makes an owned copy.
    TJSONText Name;
    TJSONValueType ValueType = TJSONValueType::jtNull;

private:
    // Kept in the padding after ValueType: a node is five words.
    bool InArena = false;     // made by a load, in its arena; never deleted one by one
    bool KidsInHeap = false;  // Kids came from new[] (AddValue), not from an arena
    // A load ran on this node: the arena of its descendants and their texts is
    // held for it in a table beside the tree (most nodes never own one, so the
    // pointer is not kept in every node).
    bool OwnsArena = false;
    std::uint32_t KidCount = 0;

public:
    double Number = 0.0;
    TJSONText Text;

private:
    struct Loader;
    void ReleaseChildren() noexcept;
    static void LoadNode(TJSONValue& node, int depth, Loader& loader);
    static void KeepChildren(TJSONValue& node, std::size_t first, Loader& loader);

    void ReleaseArena() noexcept;

    TJSONValue** Kids = nullptr;
};
