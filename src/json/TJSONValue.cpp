// The reader works directly on the stream's bytes: blank runs and plain string
// bytes are scanned sixteen at a time, numbers are checked and converted in
// place, and the nodes of a load come from one arena, so the per-byte path has
// no allocation, virtual call or system call.
#include "json/TJSONValue.h"

#include <charconv>

#include "json/PowersOfFive.h"

#include "platform/FileSystem.h"
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <atomic>
#include <bit>
#include <cmath>
#include <cstring>
#include <mutex>
#include <new>
#include <unordered_map>
#include <system_error>

namespace {

// Byte 11 (vertical tab) is deliberately not a blank.
constexpr bool IsBlank(unsigned char c) {
    // One shift and mask: bits 8, 9, 10, 12, 13 and 32.
    return c <= 32 && ((std::uint64_t(1) << c) & ((1ULL << 8) | (1ULL << 9) | (1ULL << 10) | (1ULL << 12) |
                                                  (1ULL << 13) | (1ULL << 32))) != 0;
}

// Pretty-printed documents are mostly indentation: spaces are skipped sixteen at a time.
[[gnu::noinline]] std::int64_t SkipBlanks(const char* d, std::int64_t p, std::int64_t size) {
    for (;;) {
#if defined(__SSE2__)
        while (p + 16 <= size) {
            const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + p));
            const unsigned notSpace =
                ~static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(chunk, _mm_set1_epi8(' ')))) &
                0xFFFFu;
            if (notSpace == 0) {
                p += 16;
                continue;
            }
            p += __builtin_ctz(notSpace);
            break;
        }
#endif
        if (p >= size || !IsBlank(static_cast<unsigned char>(d[p]))) return p;
        ++p;
    }
}

// Offset of the first '"' or '\\' at or after p, or size; sixteen bytes at a time.
inline std::int64_t FindQuoteOrBackslash(const char* d, std::int64_t p, std::int64_t size) {
#if defined(__SSE2__)
    const __m128i quote = _mm_set1_epi8('"');
    const __m128i backslash = _mm_set1_epi8('\\');
    while (p + 16 <= size) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + p));
        const unsigned hit = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(chunk, quote), _mm_cmpeq_epi8(chunk, backslash))));
        if (hit != 0) return p + __builtin_ctz(hit);
        p += 16;
    }
#endif
    while (p < size && d[p] != '"' && d[p] != '\\') ++p;
    return p;
}

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the eight-digit reads assume little-endian");

// The value of eight decimal digits, the first byte the most significant.
inline std::uint64_t EightDigitsValue(std::uint64_t v) {
    v -= 0x3030303030303030ULL;
    v = v * 10 + (v >> 8);
    return (((v & 0x000000FF000000FFULL) * (100 + (1000000ULL << 32))) +
            (((v >> 16) & 0x000000FF000000FFULL) * (1 + (10000ULL << 32)))) >>
           32;
}

// mantissa * 10^exp10 correctly rounded, for |exp10| <= 22, through the 64-bit
// significand of the x87 extended type: both operands are exact there, the one
// operation rounds once, and the second rounding to double can only go wrong
// when the extended result lies exactly halfway between two doubles, which is
// left to the full conversion (false).
inline bool ExtendedQuotient(std::uint64_t mantissa, int exp10, double& out) {
#if defined(__x86_64__) && __LDBL_MANT_DIG__ == 64
    static constexpr long double kPow10[] = {1e0L,  1e1L,  1e2L,  1e3L,  1e4L,  1e5L,  1e6L,  1e7L,
                                             1e8L,  1e9L,  1e10L, 1e11L, 1e12L, 1e13L, 1e14L, 1e15L,
                                             1e16L, 1e17L, 1e18L, 1e19L, 1e20L, 1e21L, 1e22L};
    if (exp10 < -22 || exp10 > 22) return false;
    const long double m = static_cast<long double>(mantissa);
    const long double x = exp10 < 0 ? m / kPow10[-exp10] : m * kPow10[exp10];
    std::uint64_t significand;
    std::memcpy(&significand, &x, sizeof significand);
    if ((significand & 0x7FF) == 0x400) return false;
    out = static_cast<double>(x);
    return true;
#else
    return false;
#endif
}

// mantissa * 10^exp10 correctly rounded, for a mantissa of at most 19 digits
// (exact in 64 bits, not zero), through one or two 64x128-bit products with a
// truncated power of five. False where the truncation leaves the rounding in
// doubt, at an exact halfway point, or where the result is subnormal or
// infinite: those are left to the other conversions.
inline bool ProductQuotient(std::uint64_t mantissa, int exp10, double& out) {
    using json_powers::kMaxPower;
    using json_powers::kMinPower;
    using json_powers::kPowersOfFive;
    if (exp10 < kMinPower || exp10 > kMaxPower || mantissa == 0) return false;
    const int lz = std::countl_zero(mantissa);
    const std::uint64_t w = mantissa << lz;
    const std::size_t index = 2 * static_cast<std::size_t>(exp10 - kMinPower);
    unsigned __int128 product = static_cast<unsigned __int128>(w) * kPowersOfFive[index];
    std::uint64_t high = static_cast<std::uint64_t>(product >> 64);
    std::uint64_t low = static_cast<std::uint64_t>(product);
    // 53 bits of result, one to round with, one for the leading bit's place:
    // the nine bits below them decide whether the lower word must be refined.
    constexpr std::uint64_t kPrecisionMask = 0xFFFFFFFFFFFFFFFFULL >> 55;
    if ((high & kPrecisionMask) == kPrecisionMask) {
        const std::uint64_t second =
            static_cast<std::uint64_t>((static_cast<unsigned __int128>(w) * kPowersOfFive[index + 1]) >> 64);
        low += second;
        if (second > low) ++high;
        // Still all ones: the truncated tail of the power may carry into the result.
        if (low == 0xFFFFFFFFFFFFFFFFULL && (exp10 < -27 || exp10 > 55)) return false;
    }
    const int upperBit = static_cast<int>(high >> 63);
    std::uint64_t significand = high >> (upperBit + 64 - 52 - 3);
    // floor(log2(10^exp10)) + 63, the binary exponent of the product.
    const int power = (((152170 + 65536) * exp10) >> 16) + 63;
    int biased = power + upperBit - lz + 1023;
    if (biased <= 0 || biased >= 0x7FF) return false;
    // The bits below the rounding bit are all zero: possibly an exact halfway point.
    if (low <= 1 && (significand & 3) == 1 && (significand << (upperBit + 64 - 52 - 3)) == high) return false;
    significand += significand & 1;
    significand >>= 1;
    if (significand >= (std::uint64_t(2) << 52)) {
        significand = std::uint64_t(1) << 52;
        ++biased;
    }
    if (biased >= 0x7FF) return false;
    const std::uint64_t bits = (significand & ~(std::uint64_t(1) << 52)) | (std::uint64_t(biased) << 52);
    std::memcpy(&out, &bits, sizeof out);
    return true;
}

constexpr bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }

// How many of the k digits at the low end of v (first digit in the lowest
// byte) remain after their leading zeros.
inline int SignificantDigits(std::uint64_t v, int k) {
    std::uint64_t x = v ^ 0x3030303030303030ULL;
    if (k < 8) x &= (std::uint64_t(1) << (8 * k)) - 1;
    return x == 0 ? 0 : k - (__builtin_ctzll(x) >> 3);
}

// Takes the run of up to eight digits at q into the mantissa in one step, when
// eight bytes can be read and the run keeps the mantissa within 19 significant
// digits; returns how many digits it took (8: there may be more).
inline int TakeDigits(const char*& q, const char* end, std::uint64_t& mantissa, int& significant) {
    static constexpr std::uint64_t kScale[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000};
    if (end - q < 8) return 0;
    std::uint64_t v;
    std::memcpy(&v, q, 8);
    // High bit of each byte that is no digit; bytes after the first of them may be wrong.
    const std::uint64_t notDigit =
        ((v + 0x4646464646464646ULL) | (v - 0x3030303030303030ULL)) & 0x8080808080808080ULL;
    const int k = notDigit == 0 ? 8 : __builtin_ctzll(notDigit) >> 3;
    if (k == 0 || significant + k > 19) return 0;
    // The k digits moved to the low end of the number, '0' bytes before them.
    const std::uint64_t digits = k == 8 ? v : (v << (8 * (8 - k))) | (0x3030303030303030ULL >> (8 * k));
    const bool wasZero = mantissa == 0;
    mantissa = mantissa * kScale[k] + EightDigitsValue(digits);
    if (!wasZero)
        significant += k;
    else
        significant += SignificantDigits(v, k);
    q += k;
    return k;
}

constexpr bool IsNumberByte(unsigned char c) {
    return IsDigit(c) || c == '+' || c == '-' || c == '.' || c == 'e' || c == 'E';
}

// Where the reader stands after a number whose bytes end at p: past the blanks
// that follow it, when the byte after them ends the number; -1 when more
// number bytes follow the blanks (they join the number) or the input ends.
inline std::int64_t NumberEnd(const char* d, std::int64_t p, std::int64_t size) {
    if (p >= size) return -1;
    unsigned char c = static_cast<unsigned char>(d[p]);
    if (IsBlank(c)) {
        p = SkipBlanks(d, p, size);
        if (p >= size) return -1;
        c = static_cast<unsigned char>(d[p]);
    }
    return IsNumberByte(c) ? -1 : p;
}

[[noreturn]] void Raise(const char* prefix, std::int64_t pos) {
    throw EJSONException(std::string(prefix) + std::to_string(pos));
}

[[noreturn]] void RaiseEndOfFile(std::int64_t pos) { Raise("unexpected end of file at pos ", pos); }

struct NumberCheck {
    std::size_t errorIndex = 0;  // 1-based index of the first byte not accepted; 0 when all is accepted
    std::size_t mantissaDigits = 0;
};

// Sign, digits, optional '.' with digits on either side or none, optional
// exponent with at least one digit, nothing after that.
NumberCheck CheckNumberText(std::string_view t) {
    NumberCheck r;
    std::size_t i = 0;
    const std::size_t n = t.size();
    if (i < n && (t[i] == '+' || t[i] == '-')) ++i;
    while (i < n && IsDigit(t[i])) ++i, ++r.mantissaDigits;
    bool point = false;
    if (i < n && t[i] == '.') {
        point = true;
        ++i;
        while (i < n && IsDigit(t[i])) ++i, ++r.mantissaDigits;
    }
    if (r.mantissaDigits == 0 && !point) {
        r.errorIndex = i + 1;
        return r;
    }
    if (i < n && (t[i] == 'e' || t[i] == 'E')) {
        ++i;
        if (i < n && (t[i] == '+' || t[i] == '-')) ++i;
        std::size_t expDigits = 0;
        while (i < n && IsDigit(t[i])) ++i, ++expDigits;
        if (expDigits == 0) {
            r.errorIndex = i + 1;
            return r;
        }
    }
    if (i < n) r.errorIndex = i + 1;
    return r;
}

// Whether a well-formed number text that the conversion found out of range is
// too large (rather than too small, which reads as zero).
bool IsOverflow(std::string_view t) {
    std::size_t i = 0;
    if (t[i] == '+' || t[i] == '-') ++i;
    long long magnitude = 0;  // decimal exponent of the first significant digit, before the exponent part
    bool found = false;
    long long intDigits = 0;
    while (i < t.size() && IsDigit(t[i])) {
        if (found || t[i] != '0') {
            found = true;
            ++intDigits;
        }
        ++i;
    }
    if (found) {
        magnitude = intDigits - 1;
    } else if (i < t.size() && t[i] == '.') {
        ++i;
        long long zeros = 0;
        while (i < t.size() && t[i] == '0') ++i, ++zeros;
        magnitude = -(zeros + 1);
    }
    while (i < t.size() && t[i] != 'e' && t[i] != 'E') ++i;
    long long exponent = 0;
    if (i < t.size()) {
        ++i;
        bool negative = false;
        if (i < t.size() && (t[i] == '+' || t[i] == '-')) negative = t[i++] == '-';
        while (i < t.size() && IsDigit(t[i])) {
            if (exponent < 1000000000LL) exponent = exponent * 10 + (t[i] - '0');
            ++i;
        }
        if (negative) exponent = -exponent;
    }
    return magnitude + exponent > 0;
}

}  // namespace

namespace {
// Heap parts held by nodes that live in an arena (a kids array from AddValue,
// an arena of a load run on such a node), besides the owned texts counted by
// TJSONText. While both are zero anywhere in the process, a loaded subtree
// holds nothing but arena memory and is released without being visited.
std::atomic<std::int64_t> heapInArena{0};

// The names "0" to "65535" of array elements, shared by every tree and never
// released, in chunks made on first use: a load no longer writes them anew.
constexpr std::uint32_t kIndexChunk = 1024;
constexpr std::uint32_t kSharedIndexNames = 64 * kIndexChunk;
std::atomic<const char* const*> indexChunks[kSharedIndexNames / kIndexChunk];
std::mutex indexChunksMutex;

// The arenas of the nodes a load ran on, by node. Never destroyed: a node with
// static storage may release its arena during exit.
std::mutex arenasMutex;
std::unordered_map<const TJSONValue*, std::unique_ptr<TJSONArena>>& Arenas() {
    static auto* table = new std::unordered_map<const TJSONValue*, std::unique_ptr<TJSONArena>>();
    return *table;
}

bool ArenaNodesHoldHeap() {
    return heapInArena.load(std::memory_order_relaxed) != 0 || TJSONText::OwnedInArena() != 0;
}

// True, with the stream behind it, when the literal's bytes follow exactly
// (the common case, without blanks between the letters).
bool TakeExact(TJSONStream& stream, std::string_view literal) {
    const std::int64_t p = stream.Position();
    if (p + static_cast<std::int64_t>(literal.size()) > stream.Size()) return false;
    if (std::string_view(stream.Data() + p, literal.size()) != literal) return false;
    stream.SetPosition(p + static_cast<std::int64_t>(literal.size()));
    return true;
}
}  // namespace

// The state of one top-level load and its reading operations: the stream, the
// arena, the stack on which the children of the open containers collect
// before they get an exact-size array, and the shared names of array elements.
struct TJSONValue::Loader {
    TJSONStream& stream;
    TJSONArena& arena;
    std::vector<TJSONValue*> pending;
    std::vector<std::string_view> indexNames;  // names from kSharedIndexNames on, in the arena
    std::string scratch;                       // a string with escapes, while it is read

    char GetChar(bool skipBlanks);
    void GoBack() { stream.GoBack(); }
    TJSONValueType GetValueType();
    std::string GetChars(int count);
    // The string's bytes, copied into the arena as TJSONText lays them out.
    std::string_view GetString();
    std::string_view CopyToArena(std::string_view bytes);
    // The name of an array element, laid out as TJSONText reads it.
    const char* IndexName(std::uint32_t index) {
        if (index < kSharedIndexNames) {
            const char* const* chunk = indexChunks[index / kIndexChunk].load(std::memory_order_acquire);
            return (chunk ? chunk : MakeIndexChunk(index / kIndexChunk))[index % kIndexChunk];
        }
        index -= kSharedIndexNames;
        return (index < indexNames.size() ? indexNames[index] : MakeIndexName(index)).data();
    }
    std::string_view MakeIndexName(std::uint32_t index);
    [[gnu::noinline]] static const char* const* MakeIndexChunk(std::uint32_t chunk);
    double GetNumber();
    double ConvertNumber(std::string_view text, std::int64_t end);
    bool GetBoolean();
    void GetNull();
};

static_assert(sizeof(TJSONValue) <= 40, "a node is five words: a large document is millions of them");

TJSONValue::~TJSONValue() {
    ReleaseChildren();
    ReleaseArena();
}

void TJSONValue::ReleaseArena() noexcept {
    if (!OwnsArena) return;
    std::unique_ptr<TJSONArena> arena;
    {
        const std::lock_guard<std::mutex> lock(arenasMutex);
        auto& table = Arenas();
        const auto it = table.find(this);
        if (it != table.end()) {
            arena = std::move(it->second);
            table.erase(it);
        }
    }
    OwnsArena = false;
    if (InArena) heapInArena.fetch_sub(1, std::memory_order_relaxed);
}

void TJSONValue::ReleaseChildren() noexcept {
    if (KidCount != 0 && (KidsInHeap || ArenaNodesHoldHeap())) {
        const bool visitArena = ArenaNodesHoldHeap();
        for (std::uint32_t i = 0; i < KidCount; ++i) {
            TJSONValue* kid = Kids[i];
            if (!kid->InArena)
                delete kid;
            else if (visitArena)
                kid->~TJSONValue();
        }
    }
    if (KidsInHeap) {
        delete[] Kids;
        if (InArena) heapInArena.fetch_sub(1, std::memory_order_relaxed);
    }
    Kids = nullptr;
    KidCount = 0;
    KidsInHeap = false;
}

void TJSONValue::Clear() {
    ReleaseChildren();
    Name.clear();  // before the arena it may point into
    Text.clear();
    ReleaseArena();
    ValueType = TJSONValueType::jtNull;
}

void TJSONValue::LoadFromFile(std::string_view fileName) {
    std::string bytes;
    std::string error;
    if (!fs1251::ReadWholeFile(fileName, bytes, error)) throw EJSONFileError(error);
    TJSONStream stream(bytes);
    LoadFromStream(stream, {});
}

void TJSONValue::LoadFromStream(TJSONStream& stream, std::string_view name) {
    // The name may be a text of the tree that Clear releases.
    const std::string keptName(name);
    Clear();
    auto owned = std::make_unique<TJSONArena>();
    TJSONArena& arena = *owned;
    {
        const std::lock_guard<std::mutex> lock(arenasMutex);
        Arenas()[this] = std::move(owned);
    }
    OwnsArena = true;
    if (InArena) heapInArena.fetch_add(1, std::memory_order_relaxed);
    Loader loader{stream, arena, {}, {}, {}};
    Name.SetView(loader.CopyToArena(keptName).data());
    loader.pending.reserve(256);
    LoadNode(*this, 0, loader);
}

void TJSONValue::AddValue(std::unique_ptr<TJSONValue> child) {
    if (!child) return;
    // A heap array holds max(4, bit_ceil(KidCount)) pointers: it is full at a power of two.
    const bool full = KidCount >= 4 && (KidCount & (KidCount - 1)) == 0;
    if (!KidsInHeap || full) {
        const std::uint32_t capacity = KidCount < 4 ? 4 : std::bit_ceil(KidCount + 1);
        auto** grown = new TJSONValue*[capacity];
        for (std::uint32_t i = 0; i < KidCount; ++i) grown[i] = Kids[i];
        if (KidsInHeap)
            delete[] Kids;
        else if (InArena)
            heapInArena.fetch_add(1, std::memory_order_relaxed);
        Kids = grown;
        KidsInHeap = true;
    }
    Kids[KidCount++] = child.release();
}

// Moves the completed children of node, pending[first..], into an array of
// their own; also on a fault, so that a node keeps what was read before it.
void TJSONValue::KeepChildren(TJSONValue& node, std::size_t first, Loader& loader) {
    const std::size_t n = loader.pending.size() - first;
    if (n == 0) return;
    auto** kids = static_cast<TJSONValue**>(loader.arena.Allocate(n * sizeof(TJSONValue*)));
    TJSONValue* const* from = loader.pending.data() + first;
    // Most containers are small; a call to memcpy costs more than the copy.
    switch (n) {
        case 4:
            kids[3] = from[3];
            [[fallthrough]];
        case 3:
            kids[2] = from[2];
            [[fallthrough]];
        case 2:
            kids[1] = from[1];
            [[fallthrough]];
        case 1:
            kids[0] = from[0];
            break;
        default:
            std::memcpy(kids, from, n * sizeof(TJSONValue*));
    }
    node.Kids = kids;
    node.KidCount = static_cast<std::uint32_t>(n);
    loader.pending.resize(first);
}

std::string_view TJSONValue::Loader::CopyToArena(std::string_view bytes) {
    char* p = static_cast<char*>(arena.Allocate(TJSONText::Footprint(bytes.size())));
    return {TJSONText::Layout(p, bytes), bytes.size()};
}

const char* const* TJSONValue::Loader::MakeIndexChunk(std::uint32_t chunk) {
    const std::lock_guard<std::mutex> lock(indexChunksMutex);
    if (const char* const* done = indexChunks[chunk].load(std::memory_order_acquire)) return done;
    // Up to five digits: length, digits and NUL fit into twelve bytes, 4-aligned.
    constexpr std::size_t kSlot = 12;
    auto* bytes = static_cast<char*>(::operator new(kIndexChunk * kSlot));
    auto* names = new const char*[kIndexChunk];
    for (std::uint32_t i = 0; i < kIndexChunk; ++i) {
        char digits[16];
        const auto r = std::to_chars(digits, digits + sizeof digits, chunk * kIndexChunk + i);
        names[i] = TJSONText::Layout(bytes + i * kSlot,
                                     std::string_view(digits, static_cast<std::size_t>(r.ptr - digits)));
    }
    indexChunks[chunk].store(names, std::memory_order_release);
    return names;
}

std::string_view TJSONValue::Loader::MakeIndexName(std::uint32_t index) {
    while (indexNames.size() <= index) {
        char digits[16];
        const auto r = std::to_chars(digits, digits + sizeof digits, kSharedIndexNames + indexNames.size());
        indexNames.push_back(CopyToArena(std::string_view(digits, static_cast<std::size_t>(r.ptr - digits))));
    }
    return indexNames[index];
}

inline char TJSONValue::Loader::GetChar(bool skipBlanks) {
    const char* const d = stream.Data();
    const std::int64_t size = stream.Size();
    std::int64_t p = stream.Position();
    if (p < size && !(skipBlanks && IsBlank(static_cast<unsigned char>(d[p])))) {
        stream.SetPosition(p + 1);
        return d[p];
    }
    if (skipBlanks) p = SkipBlanks(d, p, size);
    if (p >= size) {
        stream.SetPosition(size);
        RaiseEndOfFile(size);
    }
    stream.SetPosition(p + 1);
    return d[p];
}

TJSONValueType TJSONValue::Loader::GetValueType() {
    const unsigned char c = static_cast<unsigned char>(GetChar(true));
    GoBack();
    switch (c) {
        case '"':
            return TJSONValueType::jtString;
        case '-':
        case '0':
        case '1':
        case '2':
        case '3':
        case '4':
        case '5':
        case '6':
        case '7':
        case '8':
        case '9':
            return TJSONValueType::jtNumber;
        case '{':
            return TJSONValueType::jtObject;
        case '[':
            return TJSONValueType::jtArray;
        case 't':
        case 'f':
            return TJSONValueType::jtBoolean;
        case 'n':
            return TJSONValueType::jtNull;
        default:
            Raise("unknown value at pos ", stream.Position());
    }
}

std::string TJSONValue::Loader::GetChars(int count) {
    std::string s;
    for (int i = 0; i < count; ++i) s.push_back(GetChar(true));
    return s;
}

std::string_view TJSONValue::Loader::GetString() {
    if (GetChar(true) != '"') Raise("bad string format pos ", stream.Position() - 1);
    const char* const d = stream.Data();
    const std::int64_t size = stream.Size();
    std::int64_t p = stream.Position();
    // Most strings have no escape: copied in one piece.
    {
        const std::int64_t end = FindQuoteOrBackslash(d, p, size);
        if (end < size && d[end] == '"' && end - p <= static_cast<std::int64_t>(MaxStringLength)) {
            stream.SetPosition(end + 1);
            return CopyToArena(std::string_view(d + p, static_cast<std::size_t>(end - p)));
        }
    }
    std::string& out = scratch;
    out.clear();
    for (;;) {
        const std::int64_t start = p;
        p = FindQuoteOrBackslash(d, p, size);
        const std::size_t run = static_cast<std::size_t>(p - start);
        if (out.size() + run > MaxStringLength) {
            // The fault comes with the byte that makes the text one byte too long.
            const std::int64_t after = start + static_cast<std::int64_t>(MaxStringLength - out.size()) + 1;
            stream.SetPosition(after);
            Raise("string too long at pos ", after - static_cast<std::int64_t>(MaxStringLength));
        }
        out.append(d + start, run);
        if (p >= size) {
            stream.SetPosition(size);
            RaiseEndOfFile(size);
        }
        if (d[p++] == '"') {
            stream.SetPosition(p);
            return CopyToArena(out);
        }
        if (p >= size) {
            stream.SetPosition(size);
            RaiseEndOfFile(size);
        }
        const char e = d[p++];
        stream.SetPosition(p);
        char appended;
        switch (e) {
            case '"':
                appended = '"';
                break;
            case '\\':
                appended = '\\';
                break;
            case '/':
                appended = '/';
                break;
            case 'b':
                appended = 8;
                break;
            case 'f':
                appended = 12;
                break;
            case 'n':
                appended = 10;
                break;
            case 'r':
                appended = 13;
                break;
            case 't':
                appended = 9;
                break;
            case 'u':
                Raise("sorry, hex digits unsupported at pos ", p - 1);
            default:
                Raise("unknown symbol at pos ", p - 1);
        }
        out.push_back(appended);
        if (out.size() > MaxStringLength)
            Raise("string too long at pos ", p - static_cast<std::int64_t>(MaxStringLength));
    }
}

double TJSONValue::Loader::GetNumber() {
    const char* const d = stream.Data();
    const std::int64_t size = stream.Size();
    const std::int64_t start = stream.Position();

    // Fast path: a well-formed number directly followed by a byte that ends it
    // (no blank, no further number byte, not the end of the input).
    {
        const char* q = d + start;
        const char* const end = d + size;
        const bool negative = q < end && *q == '-';
        if (negative) ++q;
        std::uint64_t mantissa = 0;
        int significant = 0;
        int exp10 = 0;
        int mantissaDigits = 0;
        bool integerPartRead = false;
        // Integers of up to seven digits, most numbers of a configuration, in one step;
        // a fraction or exponent after them continues below.
        if (end - q >= 8) {
            std::uint64_t v;
            std::memcpy(&v, q, 8);
            const std::uint64_t notDigit =
                ((v + 0x4646464646464646ULL) | (v - 0x3030303030303030ULL)) & 0x8080808080808080ULL;
            const int k = notDigit == 0 ? 0 : __builtin_ctzll(notDigit) >> 3;
            if (k != 0) {
                const std::int64_t after = NumberEnd(d, q + k - d, size);
                if (after >= 0) {
                    stream.SetPosition(after);
                    const std::uint64_t digits = (v << (8 * (8 - k))) | (0x3030303030303030ULL >> (8 * k));
                    const double x = static_cast<double>(EightDigitsValue(digits));
                    return negative ? -x : x;
                }
                mantissa = EightDigitsValue((v << (8 * (8 - k))) | (0x3030303030303030ULL >> (8 * k)));
                significant = SignificantDigits(v, k);
                mantissaDigits = k;
                q += k;
                integerPartRead = true;
            }
        }
        for (int k = integerPartRead ? 0 : 8; k == 8;) {
            k = TakeDigits(q, end, mantissa, significant);
            mantissaDigits += k;
        }
        while (!integerPartRead && q < end && IsDigit(static_cast<unsigned char>(*q))) {
            if (significant < 19) {
                mantissa = mantissa * 10 + std::uint64_t(*q - '0');
                if (mantissa != 0) ++significant;
            } else {
                ++exp10;
                significant = 20;  // precision lost: leave it to the full conversion
            }
            ++q;
            ++mantissaDigits;
        }
        if (q < end && *q == '.') {
            ++q;
            for (int k = 8; k == 8;) {
                k = TakeDigits(q, end, mantissa, significant);
                mantissaDigits += k;
                exp10 -= k;
            }
            while (q < end && IsDigit(static_cast<unsigned char>(*q))) {
                if (significant < 19) {
                    mantissa = mantissa * 10 + std::uint64_t(*q - '0');
                    if (mantissa != 0) ++significant;
                    --exp10;
                } else {
                    significant = 20;
                }
                ++q;
                ++mantissaDigits;
            }
        }
        bool wellFormed = mantissaDigits > 0;
        if (wellFormed && q < end && (*q == 'e' || *q == 'E')) {
            ++q;
            bool expNegative = false;
            if (q < end && (*q == '+' || *q == '-')) expNegative = *q++ == '-';
            int expDigits = 0;
            int e = 0;
            while (q < end && IsDigit(static_cast<unsigned char>(*q))) {
                if (e < 100000) e = e * 10 + (*q - '0');
                ++q;
                ++expDigits;
            }
            wellFormed = expDigits > 0;
            exp10 += expNegative ? -e : e;
        }
        const std::int64_t after = wellFormed ? NumberEnd(d, q - d, size) : -1;
        if (after >= 0) {
            stream.SetPosition(after);
            static constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                                1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
            if (mantissa == 0 && significant <= 19) return negative ? -0.0 : 0.0;
            // Exact mantissa and exact power of ten: one correctly rounded operation.
            if (significant <= 19 && mantissa <= (std::uint64_t(1) << 53) && exp10 >= -22 && exp10 <= 22) {
                double v = static_cast<double>(mantissa);
                v = exp10 < 0 ? v / kPow10[-exp10] : v * kPow10[exp10];
                return negative ? -v : v;
            }
            double v;
            if (significant <= 19 && (ProductQuotient(mantissa, exp10, v) || ExtendedQuotient(mantissa, exp10, v)))
                return negative ? -v : v;
            const std::string_view text(d + start, static_cast<std::size_t>(q - (d + start)));
            return ConvertNumber(text, q - d);
        }
    }

    std::int64_t p = start;
    // Blanks inside a number are dropped; only then is the text copied.
    bool blanks = false;
    std::string joined;
    for (;;) {
        if (p >= size) {
            stream.SetPosition(size);
            RaiseEndOfFile(size);
        }
        const unsigned char c = static_cast<unsigned char>(d[p]);
        if (IsNumberByte(c)) {
            if (blanks) joined.push_back(static_cast<char>(c));
        } else if (IsBlank(c)) {
            if (!blanks) {
                blanks = true;
                joined.assign(d + start, static_cast<std::size_t>(p - start));
            }
        } else {
            break;
        }
        ++p;
    }
    stream.SetPosition(p);
    const std::string_view text =
        blanks ? std::string_view(joined) : std::string_view(d + start, std::size_t(p - start));
    const NumberCheck check = CheckNumberText(text);
    if (check.errorIndex != 0)
        Raise("unknown number at pos ", p - static_cast<std::int64_t>(check.errorIndex));
    if (check.mantissaDigits == 0) return 0.0;  // "-." and the like
    return ConvertNumber(text, p);
}

// A number text whose grammar was checked; end is the position after the number.
double TJSONValue::Loader::ConvertNumber(std::string_view text, std::int64_t end) {
    const std::int64_t p = end;
    double value = 0.0;
    const auto [stop, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec == std::errc::result_out_of_range) {
        if (IsOverflow(text)) Raise("unknown number at pos ", p - 1);
        return text[0] == '-' ? -0.0 : 0.0;
    }
    if (ec != std::errc() || stop != text.data() + text.size()) Raise("unknown number at pos ", p - 1);
    return value;
}

bool TJSONValue::Loader::GetBoolean() {
    if (GetChar(true) == 't') {
        if (!TakeExact(stream, "rue") && GetChars(3) != "rue")
            Raise("bad value at pos ", stream.Position() - 4);
        return true;
    }
    if (!TakeExact(stream, "alse") && GetChars(4) != "alse")
        Raise("bad value at pos ", stream.Position() - 5);
    return false;
}

void TJSONValue::Loader::GetNull() {
    if (!TakeExact(stream, "null") && GetChars(4) != "null")
        Raise("bad value at pos ", stream.Position() - 4);
}

void TJSONValue::LoadNode(TJSONValue& node, int depth, Loader& loader) {
    node.ValueType = loader.GetValueType();
    switch (node.ValueType) {
        case TJSONValueType::jtString: {
            // Text is assigned only from a completed string.
            const std::string_view text = loader.GetString();
            node.Text.SetView(text.data());
            return;
        }
        case TJSONValueType::jtNumber:
            node.Number = loader.GetNumber();
            return;
        case TJSONValueType::jtBoolean:
            node.Number = loader.GetBoolean() ? 1.0 : 0.0;
            return;
        case TJSONValueType::jtNull:
            loader.GetNull();
            return;
        case TJSONValueType::jtObject:
        case TJSONValueType::jtArray:
            break;
    }
    const bool isObject = node.ValueType == TJSONValueType::jtObject;
    if (depth >= MaxDepth) Raise("nesting too deep at pos ", loader.stream.Position());
    loader.GetChar(true);
    if (loader.GetChar(true) == (isObject ? '}' : ']')) return;
    loader.GoBack();
    const std::size_t first = loader.pending.size();
    try {
        for (std::uint32_t counter = 0;; ++counter) {
            // Arena nodes are never destroyed one by one while nothing of theirs is
            // on the heap, so a failed child needs no clean-up.
            void* place = loader.arena.Allocate(sizeof(TJSONValue));
            // The arena is written front to back: ask for the lines a few nodes ahead
            // before the stores reach them.
            __builtin_prefetch(static_cast<char*>(place) + 512, 1);
            auto* child = new (place) TJSONValue();
            child->InArena = true;
            child->Name.SetCounted();
            child->Text.SetCounted();
            child->Name.SetView(isObject ? loader.GetString().data() : loader.IndexName(counter));
            if (isObject && loader.GetChar(true) != ':')
                Raise("colon expected at pos ", loader.stream.Position() - 1);
            // Numbers and strings right at the reader's position are read here,
            // without the call that every other value takes.
            const std::int64_t at = loader.stream.Position();
            const unsigned char first = at < loader.stream.Size() ? loader.stream.Data()[at] : ' ';
            if (IsDigit(first) || first == '-') {
                child->ValueType = TJSONValueType::jtNumber;
                child->Number = loader.GetNumber();
            } else if (first == '"') {
                child->ValueType = TJSONValueType::jtString;
                child->Text.SetView(loader.GetString().data());
            } else {
                LoadNode(*child, depth + 1, loader);
            }
            loader.pending.push_back(child);
            const char c = loader.GetChar(true);
            if (c == (isObject ? '}' : ']')) break;
            if (c != ',') {
                if (isObject) Raise("expected \",\" or \"}\" at pos ", loader.stream.Position() - 1);
                Raise("expected \",\" or \"]\" at pos ", loader.stream.Position() - 1);
            }
        }
    } catch (...) {
        KeepChildren(node, first, loader);
        throw;
    }
    KeepChildren(node, first, loader);
}

int TJSONValue::Count() const { return static_cast<int>(KidCount); }

TJSONValue* TJSONValue::GetByIndex(int position) const {
    if (position < 0 || position >= Count()) return nullptr;
    return Kids[position];
}

TJSONValue* TJSONValue::FindByName(std::string_view name) const {
    if (ValueType != TJSONValueType::jtObject && ValueType != TJSONValueType::jtArray) return nullptr;
    for (std::uint32_t i = 0; i < KidCount; ++i)
        if (Kids[i]->Name.view() == name) return Kids[i];
    return nullptr;
}

TJSONValue* TJSONValue::ByPath(std::string_view path) const {
    const TJSONValue* node = this;
    for (;;) {
        if (path.empty()) return const_cast<TJSONValue*>(node);
        const std::size_t slash = path.find('/');
        if (slash == std::string_view::npos) return node->FindByName(path);
        node = node->FindByName(path.substr(0, slash));
        if (!node) return nullptr;
        path.remove_prefix(slash + 1);
    }
}

bool TJSONValue::PathExist(std::string_view path) const { return ByPath(path) != nullptr; }

bool TJSONValue::IsNull(std::string_view path) const {
    const TJSONValue* v = ByPath(path);
    return v && v->ValueType == TJSONValueType::jtNull;
}

bool TJSONValue::IsArray(std::string_view path) const {
    const TJSONValue* v = ByPath(path);
    return v && v->ValueType == TJSONValueType::jtArray;
}

bool TJSONValue::IsObject(std::string_view path) const {
    const TJSONValue* v = ByPath(path);
    return v && v->ValueType == TJSONValueType::jtObject;
}

bool TJSONValue::IsString(std::string_view path) const {
    const TJSONValue* v = ByPath(path);
    return v && v->ValueType == TJSONValueType::jtString;
}

double TJSONValue::AsNumber() const {
    if (ValueType != TJSONValueType::jtNumber) throw EJSONException("can't convert this value to number");
    return Number;
}

std::int64_t TJSONValue::AsInteger() const {
    // nearbyint rounds halves to even under the default rounding mode.
    const double r = std::nearbyint(AsNumber());
    if (!(r >= -9223372036854775808.0 && r < 9223372036854775808.0))
        throw EJSONException("can't convert this value to integer");
    return static_cast<std::int64_t>(r);
}

bool TJSONValue::AsBoolean() const {
    if (ValueType != TJSONValueType::jtNumber && ValueType != TJSONValueType::jtBoolean)
        throw EJSONException("can't convert this value to boolean");
    return Number != 0.0;
}

std::string TJSONValue::AsString() const {
    switch (ValueType) {
        case TJSONValueType::jtString:
            return Text;
        case TJSONValueType::jtNumber:
            return NumberToText(Number);
        case TJSONValueType::jtBoolean:
            return Number != 0.0 ? "true" : "false";
        case TJSONValueType::jtNull:
            return "null";
        default:
            throw EJSONException("can't get string value from this element");
    }
}

std::string TJSONValue::NumberToText(double value) {
    if (value == 0.0) return "0";
    if (std::isnan(value)) return "NAN";
    if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
    // 15 significant digits, rounded once; the exponent of the rounded value
    // decides between fixed and scientific notation.
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific, 14);
    const std::string_view sci(buf, static_cast<std::size_t>(r.ptr - buf));
    const std::size_t ePos = sci.find('e');
    std::string digits;
    digits.push_back(sci[0]);
    digits.append(sci.substr(2, ePos - 2));
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
    int exponent = 0;
    std::from_chars(sci.data() + ePos + (sci[ePos + 1] == '+' ? 2 : 1), sci.data() + sci.size(), exponent);

    std::string out;
    if (value < 0) out.push_back('-');
    if (exponent >= -4 && exponent < 15) {
        if (exponent < 0) {
            out.append("0.");
            out.append(static_cast<std::size_t>(-exponent - 1), '0');
            out.append(digits);
        } else {
            const std::size_t intLen = static_cast<std::size_t>(exponent) + 1;
            if (digits.size() <= intLen) {
                out.append(digits);
                out.append(intLen - digits.size(), '0');
            } else {
                out.append(digits, 0, intLen);
                out.push_back('.');
                out.append(digits, intLen, std::string::npos);
            }
        }
    } else {
        out.push_back(digits[0]);
        if (digits.size() > 1) {
            out.push_back('.');
            out.append(digits, 1, std::string::npos);
        }
        out.push_back('E');
        out.append(std::to_string(exponent));
    }
    return out;
}

std::string TJSONValue::DefValue(std::string_view path, std::string_view def) const {
    try {
        if (const TJSONValue* v = ByPath(path)) return v->AsString();
    } catch (...) {
    }
    return std::string(def);
}

bool TJSONValue::DefValue(std::string_view path, bool def) const {
    try {
        if (const TJSONValue* v = ByPath(path)) return v->AsBoolean();
    } catch (...) {
    }
    return def;
}

std::int32_t TJSONValue::DefValue(std::string_view path, std::int32_t def) const {
    try {
        if (const TJSONValue* v = ByPath(path))
            return static_cast<std::int32_t>(
                static_cast<std::uint32_t>(static_cast<std::uint64_t>(v->AsInteger())));
    } catch (...) {
    }
    return def;
}
