/*
 * Checks values against the unsignedInt limit `max_shape_id` and reserves a run of consecutive new
 * shape ids for a slide.
 */
#include "shape_ids.hpp"

#include <string>

#include "shape_tree.hpp"

namespace zandrel {

Status check_unsigned_int(std::string_view name, std::uint64_t value) {
    if (value <= max_shape_id) return {};
    return ZandrelError::invalid_input(std::string(name) + " " + std::to_string(value) + " is outside the range 0 to " +
                                       std::to_string(max_shape_id));
}

Result<std::uint64_t> first_new_shape_id(std::string_view slide, std::uint64_t count) {
    ZANDREL_TRY(std::uint64_t first, next_shape_id(slide));
    ZANDREL_CHECK(check_unsigned_int("new shape id", first));
    // the first id fits 32 bits, so a few more cannot wrap
    ZANDREL_CHECK(check_unsigned_int("new shape id", first + (count - 1)));
    return first;
}

}  // namespace zandrel
