/*
 * Validates JSON payloads and re-emits them indented, decodes payload bytes to UTF-8 for display,
 * and recognises payloads that are a single decimal number. Layout walks the text once with a
 * recursive descent, appending to its output as it accepts each token, so a payload is either
 * fully laid out or rejected. PayloadDisplayText picks UTF-8 or 1251 decoding first and only then
 * tries the layout; PayloadNumber is independent of both.
 */
#include "watch/PayloadText.h"

#include <cctype>
#include <cmath>
#include <cstdlib>

#include "platform/Cp1251.h"

namespace {

// A strict JSON reader that writes the value out laid out as it reads it.
class Layout {
public:
    explicit Layout(std::string_view text) : s_(text) {}

    // The result is moved into out only after the whole text, trailing blanks included, has been
    // consumed, so a rejected text leaves out as it was.
    bool Run(std::string& out) {
        Blanks();
        if (!Value(0)) return false;
        Blanks();
        if (i_ != s_.size()) return false;
        out = std::move(out_);
        return true;
    }

private:
    // Bounds the recursion of Value and Container: nesting deeper than this is rejected rather
    // than risking the stack.
    static constexpr int kDepthMax = 256;

    void Blanks() {
        while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\t' || s_[i_] == '\n' || s_[i_] == '\r')) ++i_;
    }
    void Indent(int depth) {
        out_ += '\n';
        out_.append(std::size_t(depth) * 2, ' ');
    }
    bool Literal(std::string_view word) {
        if (s_.substr(i_, word.size()) != word) return false;
        out_ += word;
        i_ += word.size();
        return true;
    }
    bool String() {
        const std::size_t start = i_++;
        while (i_ < s_.size()) {
            const char c = s_[i_];
            if (c == '"') {
                ++i_;
                out_ += s_.substr(start, i_ - start);
                return true;
            }
            if (static_cast<unsigned char>(c) < 0x20) return false;
            if (c == '\\') {
                if (++i_ >= s_.size()) return false;
                const char e = s_[i_];
                if (e == 'u') {
                    for (int k = 1; k <= 4; ++k)
                        if (i_ + k >= s_.size() || !std::isxdigit(static_cast<unsigned char>(s_[i_ + k]))) return false;
                    // Together with the ++i_ below this moves past the fourth hex digit.
                    i_ += 4;
                } else if (std::string_view("\"\\/bfnrt").find(e) == std::string_view::npos) {
                    return false;
                }
            }
            ++i_;
        }
        return false;
    }
    bool Digits() {
        const std::size_t start = i_;
        while (i_ < s_.size() && s_[i_] >= '0' && s_[i_] <= '9') ++i_;
        return i_ > start;
    }
    bool Number() {
        const std::size_t start = i_;
        // Value has already checked that i_ is in range here. A leading zero is taken alone, so
        // "01" stops after "0" and the leftover "1" is rejected by the caller.
        if (s_[i_] == '-') ++i_;
        if (i_ < s_.size() && s_[i_] == '0') ++i_;
        else if (!Digits()) return false;
        if (i_ < s_.size() && s_[i_] == '.') {
            ++i_;
            if (!Digits()) return false;
        }
        if (i_ < s_.size() && (s_[i_] == 'e' || s_[i_] == 'E')) {
            ++i_;
            if (i_ < s_.size() && (s_[i_] == '+' || s_[i_] == '-')) ++i_;
            if (!Digits()) return false;
        }
        out_ += s_.substr(start, i_ - start);
        return true;
    }
    bool Value(int depth) {
        if (i_ >= s_.size() || depth > kDepthMax) return false;
        const char c = s_[i_];
        if (c == '{' || c == '[') return Container(depth, c == '{' ? '}' : ']');
        if (c == '"') return String();
        if (c == 't') return Literal("true");
        if (c == 'f') return Literal("false");
        if (c == 'n') return Literal("null");
        if (c == '-' || (c >= '0' && c <= '9')) return Number();
        return false;
    }
    // An empty container stays on one line; otherwise each member goes on its own line one level
    // deeper and the close goes back to this depth. For {"a":[1,2]} the output is {, then "a": [
    // indented two blanks, 1, and 2 indented four, ] at two, and } at the margin.
    bool Container(int depth, char close) {
        out_ += s_[i_++];
        Blanks();
        if (i_ < s_.size() && s_[i_] == close) {
            out_ += s_[i_++];
            return true;
        }
        while (true) {
            Indent(depth + 1);
            if (close == '}') {
                if (i_ >= s_.size() || s_[i_] != '"' || !String()) return false;
                Blanks();
                if (i_ >= s_.size() || s_[i_] != ':') return false;
                ++i_;
                out_ += ": ";
                Blanks();
            }
            if (!Value(depth + 1)) return false;
            Blanks();
            if (i_ >= s_.size()) return false;
            if (s_[i_] == ',') {
                out_ += s_[i_++];
                Blanks();
                continue;
            }
            if (s_[i_] != close) return false;
            ++i_;
            Indent(depth);
            out_ += close;
            return true;
        }
    }

    std::string_view s_;
    std::size_t i_ = 0;
    std::string out_;
};

}  // namespace

bool PrettyJson(std::string_view text, std::string& out) { return Layout(text).Run(out); }

std::string PayloadDisplayText(std::string_view payload) {
    std::string text = IsValidUtf8(payload) ? std::string(payload) : Cp1251ToUtf8(payload);
    std::string laid;
    // Only objects and arrays gain from a layout; a bare number or string stays as it came.
    std::size_t first = text.find_first_not_of(" \t\r\n");
    // A failed layout falls through and the decoded text is shown unchanged.
    if (first != std::string::npos && (text[first] == '{' || text[first] == '[') && PrettyJson(text, laid))
        return laid;
    return text;
}

// Leading blanks trimmed are only space and tab, trailing ones also CR and LF, so " 23.5\r\n"
// becomes 23.5.
bool PayloadNumber(std::string_view payload, double& value) {
    while (!payload.empty() && (payload.front() == ' ' || payload.front() == '\t')) payload.remove_prefix(1);
    while (!payload.empty() && std::string_view(" \t\r\n").find(payload.back()) != std::string_view::npos)
        payload.remove_suffix(1);
    if (payload.empty() || payload.size() > 64) return false;
    const char c = payload.front();
    // The first-character check plus requiring strtod to consume the whole copy rejects anything
    // with surrounding text, such as "23.5C".
    if (!(c == '-' || c == '+' || c == '.' || (c >= '0' && c <= '9'))) return false;
    const std::string text(payload);
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    if (end != text.c_str() + text.size() || !std::isfinite(v)) return false;
    // strtod also takes hexadecimal and "infinity"; a controller's number is decimal.
    if (text.find_first_of("xXiInN") != std::string::npos) return false;
    value = v;
    return true;
}
