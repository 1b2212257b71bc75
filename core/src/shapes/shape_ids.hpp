// Ids of new shapes and the ids their connectors name. The schema types shape
// ids and connection site indices as unsignedInt, so neither may pass
// 4294967295.
#pragma once

#include <cstdint>
#include <string_view>

#include "result.hpp"

namespace zandrel {

inline constexpr std::uint64_t max_shape_id = 4294967295;

// InvalidInput "{name} {value} is outside the range 0 to 4294967295" above
// `max_shape_id`.
Status check_unsigned_int(std::string_view name, std::uint64_t value);

// The first of `count` (at least 1, a handful at most) consecutive new ids for shapes added to
// `slide`: the next free id after every `p:cNvPr` (`next_shape_id`). Its
// InvalidInput when the slide already uses the largest 64-bit id, and
// InvalidInput "new shape id {id} is outside the range 0 to 4294967295" when
// the last of them does not fit.
Result<std::uint64_t> first_new_shape_id(std::string_view slide, std::uint64_t count);

}  // namespace zandrel
