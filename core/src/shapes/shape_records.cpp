/*
 * Serializes the two shape-addition summaries into JSON objects keyed by their field names; the
 * preset summary adds preset_geometry.
 */
#include "shape_records.hpp"

namespace zandrel {

void to_json(Json& out, const ShapeAddSummary& summary) {
    out = Json{{"path", summary.path},
               {"slide_index", summary.slide_index},
               {"slide_part", summary.slide_part},
               {"shape_id", summary.shape_id},
               {"part_count", summary.part_count},
               {"has_vba", summary.has_vba}};
}

// Has the same keys as the plain summary, plus the preset the caller gave.
void to_json(Json& out, const PresetShapeAddSummary& summary) {
    out = Json{{"path", summary.path},
               {"slide_index", summary.slide_index},
               {"slide_part", summary.slide_part},
               {"preset_geometry", summary.preset_geometry},
               {"shape_id", summary.shape_id},
               {"part_count", summary.part_count},
               {"has_vba", summary.has_vba}};
}

}  // namespace zandrel
