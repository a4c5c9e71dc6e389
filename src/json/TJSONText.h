// The byte string of a JSON node's Name and Text. A load stores its names and
// texts in the arena of the tree, and the node then only points at them; a
// text assigned by a caller is copied and owned. It reads like a constant
// std::string: it converts to std::string and std::string_view, compares with
// any text, and is always terminated by a NUL byte (c_str).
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
        TJSONText copy(s);
        Release();
        data_ = copy.data_;
        size_ = copy.size_;
        owned_ = true;
        copy.owned_ = false;
        if (counted_) CountOwned(1);
        return *this;
    }
    void clear() noexcept {
        Release();
        data_ = "";
        size_ = 0;
    }

    const char* data() const noexcept { return data_; }
    const char* c_str() const noexcept { return data_; }
    std::size_t size() const noexcept { return size_; }
    std::size_t length() const noexcept { return size_; }
    bool empty() const noexcept { return size_ == 0; }
    const char* begin() const noexcept { return data_; }
    const char* end() const noexcept { return data_ + size_; }
    char operator[](std::size_t i) const noexcept { return data_[i]; }
    char front() const noexcept { return data_[0]; }
    char back() const noexcept { return data_[size_ - 1]; }
    std::string_view view() const noexcept { return {data_, size_}; }
    std::string str() const { return std::string(data_, size_); }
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

    // A view of bytes the caller keeps alive, followed by a NUL byte.
    void SetView(const char* data, std::uint32_t size) noexcept {
        Release();
        data_ = data;
        size_ = size;
    }
    // Marks the text as part of a node that lives in an arena.
    void SetCounted() noexcept { counted_ = true; }
    static void CountOwned(std::int64_t d) noexcept { ownedInArena_.fetch_add(d, std::memory_order_relaxed); }

    void Own(std::string_view s) {
        if (s.empty()) return;
        if (s.size() > UINT32_MAX) throw std::length_error("TJSONText");
        char* p = new char[s.size() + 1];
        std::memcpy(p, s.data(), s.size());
        p[s.size()] = '\0';
        data_ = p;
        size_ = static_cast<std::uint32_t>(s.size());
        owned_ = true;
    }
    void Release() noexcept {
        if (!owned_) return;
        delete[] data_;
        owned_ = false;
        if (counted_) CountOwned(-1);
    }

    const char* data_ = "";
    std::uint32_t size_ = 0;
    bool owned_ = false;
    bool counted_ = false;

    static inline std::atomic<std::int64_t> ownedInArena_{0};
};
