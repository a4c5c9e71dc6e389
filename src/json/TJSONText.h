// The byte string of a JSON node's Name and Text. A load stores its names and
// texts in the arena of the tree, and the node then only points at them; a
// text assigned by a caller is copied and owned. It reads like a constant
// std::string: it converts to std::string and std::string_view, compares with
// any text, and is always terminated by a NUL byte (c_str).
//
// One pointer wide, so that a node stays small: it points at the first byte,
// the four bytes before it hold the length, and its two low bits (the bytes
// are 4-aligned) say whether the text is owned and whether it is counted.
#pragma once

#include <atomic>
#include <compare>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>

class TJSONText final {
public:
    TJSONText() noexcept = default;
    explicit TJSONText(std::string_view s) { Own(s); }
    TJSONText(const TJSONText& other) { Own(other.view()); }
    ~TJSONText() { Release(); }

    TJSONText& operator=(const TJSONText& other) { return assign(other.view()); }
    TJSONText& operator=(std::string_view s) { return assign(s); }
    TJSONText& operator=(const std::string& s) { return assign(std::string_view(s)); }
    TJSONText& operator=(const char* s) { return assign(std::string_view(s)); }
    TJSONText& assign(std::string_view s) {
        if (s.empty()) {
            clear();
            return *this;
        }
        // s may point into the text being replaced: copy first.
        const std::uintptr_t copy = MakeOwned(s);
        Release();
        bits_ = copy | kOwned | (bits_ & kCounted);
        if (bits_ & kCounted) CountOwned(1);
        return *this;
    }
    void clear() noexcept {
        Release();
        bits_ = EmptyBits() | (bits_ & kCounted);
    }

    const char* data() const noexcept { return reinterpret_cast<const char*>(bits_ & ~kTags); }
    const char* c_str() const noexcept { return data(); }
    std::size_t size() const noexcept {
        std::uint32_t n;
        std::memcpy(&n, data() - 4, 4);
        return n;
    }
    std::size_t length() const noexcept { return size(); }
    bool empty() const noexcept { return size() == 0; }
    const char* begin() const noexcept { return data(); }
    const char* end() const noexcept { return data() + size(); }
    char operator[](std::size_t i) const noexcept { return data()[i]; }
    char front() const noexcept { return data()[0]; }
    char back() const noexcept { return data()[size() - 1]; }
    std::string_view view() const noexcept { return {data(), size()}; }
    std::string str() const { return std::string(view()); }
    operator std::string_view() const noexcept { return view(); }
    operator std::string() const { return str(); }
    std::size_t find(std::string_view s, std::size_t pos = 0) const noexcept { return view().find(s, pos); }
    std::size_t find(char c, std::size_t pos = 0) const noexcept { return view().find(c, pos); }
    std::size_t rfind(char c, std::size_t pos = std::string_view::npos) const noexcept {
        return view().rfind(c, pos);
    }
    std::string substr(std::size_t pos = 0, std::size_t n = std::string_view::npos) const {
        return std::string(view().substr(pos, n));
    }
    bool starts_with(std::string_view s) const noexcept { return view().starts_with(s); }
    int compare(std::string_view s) const noexcept { return view().compare(s); }

    friend bool operator==(const TJSONText& a, const TJSONText& b) noexcept { return a.view() == b.view(); }
    friend bool operator==(const TJSONText& a, std::string_view b) noexcept { return a.view() == b; }
    friend bool operator==(const TJSONText& a, const char* b) noexcept {
        return a.view() == std::string_view(b);
    }
    friend bool operator==(const TJSONText& a, const std::string& b) noexcept { return a.view() == b; }
    friend std::strong_ordering operator<=>(const TJSONText& a, const TJSONText& b) noexcept {
        return a.view() <=> b.view();
    }
    friend std::strong_ordering operator<=>(const TJSONText& a, std::string_view b) noexcept {
        return a.view() <=> b;
    }
    friend std::string operator+(const TJSONText& a, std::string_view b) {
        std::string s(a.view());
        s.append(b);
        return s;
    }
    friend std::string operator+(std::string a, const TJSONText& b) { return std::move(a.append(b.view())); }
    friend std::string operator+(const char* a, const TJSONText& b) { return std::string(a) + b; }
    friend std::ostream& operator<<(std::ostream& out, const TJSONText& t) { return out << t.view(); }

    // Live owned copies held by texts of arena nodes (see TJSONValue's release).
    static std::int64_t OwnedInArena() noexcept { return ownedInArena_.load(std::memory_order_relaxed); }

private:
    friend class TJSONValue;

    static constexpr std::uintptr_t kOwned = 1, kCounted = 2, kTags = 3;
    // Length, bytes and NUL of the empty text.
    alignas(4) static constexpr char kEmpty[8] = {};
    static std::uintptr_t EmptyBits() noexcept { return reinterpret_cast<std::uintptr_t>(kEmpty + 4); }

    // Space for a text of n bytes laid out as Layout describes; the result is 4-aligned.
    static constexpr std::size_t Footprint(std::size_t n) noexcept { return 4 + n + 1; }
    // Writes length, bytes and NUL at p (4-aligned) and returns the address of the first byte.
    static char* Layout(char* p, std::string_view s) noexcept {
        const auto n = static_cast<std::uint32_t>(s.size());
        std::memcpy(p, &n, 4);
        CopyBytes(p + 4, s.data(), s.size());
        p[4 + s.size()] = '\0';
        return p + 4;
    }

    // Most names are a few bytes: fixed-size moves instead of a call to memcpy.
    static void CopyBytes(char* to, const char* from, std::size_t n) noexcept {
        if (n >= 8 && n <= 16) {
            std::memcpy(to, from, 8);
            std::memcpy(to + n - 8, from + n - 8, 8);
        } else if (n >= 4 && n < 8) {
            std::memcpy(to, from, 4);
            std::memcpy(to + n - 4, from + n - 4, 4);
        } else if (n > 0 && n < 4) {
            to[0] = from[0];
            to[n / 2] = from[n / 2];
            to[n - 1] = from[n - 1];
        } else if (n > 16) {
            std::memcpy(to, from, n);
        }
    }

    // Points at bytes laid out by Layout that the caller keeps alive.
    void SetView(const char* data) noexcept {
        Release();
        bits_ = reinterpret_cast<std::uintptr_t>(data) | (bits_ & kCounted);
    }
    // Marks the text as part of a node that lives in an arena.
    void SetCounted() noexcept { bits_ |= kCounted; }
    static void CountOwned(std::int64_t d) noexcept { ownedInArena_.fetch_add(d, std::memory_order_relaxed); }

    static std::uintptr_t MakeOwned(std::string_view s) {
        if (s.size() > UINT32_MAX - 8) throw std::length_error("TJSONText");
        char* p = new char[Footprint(s.size())];
        return reinterpret_cast<std::uintptr_t>(Layout(p, s));
    }
    void Own(std::string_view s) {
        if (!s.empty()) bits_ = MakeOwned(s) | kOwned;
    }
    void Release() noexcept {
        if (!(bits_ & kOwned)) return;
        delete[](data() - 4);
        bits_ = EmptyBits() | (bits_ & kCounted);
        if (bits_ & kCounted) CountOwned(-1);
    }

    std::uintptr_t bits_ = EmptyBits();

    static inline std::atomic<std::int64_t> ownedInArena_{0};
};
