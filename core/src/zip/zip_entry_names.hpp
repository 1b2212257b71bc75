// Entry names as the library uses them: UTF-8 text, and equal when they are
// equal ignoring ASCII case, as package part names are.
//
// Errors: decode_entry_name gives Zip "entry name is not valid UTF-8: {name}"
// (bytes from 0x80 up shown as \xHH) for a name flagged UTF-8 that is not.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "result.hpp"

namespace zandrel {

// The name of a central record from its stored bytes and flags. A name
// without the UTF-8 flag is CP437, as the ZIP format says, and its bytes from
// 0x80 up become the characters they stand for; ASCII names come back as
// they are.
Result<std::string> decode_entry_name(std::string_view stored, std::uint16_t flags);

// Hashing and comparing names with ASCII letters folded to lower case, for
// indexes in which two names may not clash as part names. Transparent, so
// views look up stored strings.
struct FoldedNameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view name) const;
};

struct FoldedNameEqual {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const;
};

}  // namespace zandrel
