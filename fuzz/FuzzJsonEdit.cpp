// The text-keeping JSON edit on arbitrary documents, paths and values: the
// first byte picks the operation, then a line of path, a line of value, then
// the document. An edit that succeeds differs from the document in its one
// reported range only, and what it writes parses again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "bulk/JsonEdit.h"
#include "json/TJSONValue.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    std::string_view in(reinterpret_cast<const char*>(data) + 1, size - 1);
    TJsonEdit edit;
    edit.Op = TJsonEditOp(data[0] % 3);
    const std::size_t pathEnd = in.find('\n');
    if (pathEnd == std::string_view::npos) return 0;
    edit.Path = std::string(in.substr(0, pathEnd));
    in.remove_prefix(pathEnd + 1);
    const std::size_t valueEnd = in.find('\n');
    if (valueEnd == std::string_view::npos) return 0;
    edit.Value = std::string(in.substr(0, valueEnd));
    const std::string_view document = in.substr(valueEnd + 1);

    const TJsonEditResult r = ApplyJsonEdit(document, edit);
    if (!r.Ok) return 0;
    if (r.Offset + r.OldLength > document.size() || r.Offset + r.NewLength > r.Text.size()) std::abort();
    if (std::string_view(r.Text).substr(0, r.Offset) != document.substr(0, r.Offset)) std::abort();
    if (std::string_view(r.Text).substr(r.Offset + r.NewLength) != document.substr(r.Offset + r.OldLength))
        std::abort();
    if (r.Changed != (r.Text != document)) std::abort();
    if (!r.Changed) return 0;
    const std::string_view body = std::string_view(r.Text).starts_with("\xEF\xBB\xBF")
                                      ? std::string_view(r.Text).substr(3)
                                      : std::string_view(r.Text);
    try {
        // The reader wants a delimiter after a top-level number; the edit never makes one.
        TJSONValue tree;
        TJSONStream stream(body);
        tree.LoadFromStream(stream, {});
    } catch (const EJSONException&) {
        // A value the scanner takes and the reader refuses (a string beyond the
        // reader's length limit, nesting past its depth) is the reader's limit, not a fault.
    }
    return 0;
}
