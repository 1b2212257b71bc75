/*
 * Serializes each text-edit result record into a flat JSON object, one key per struct field under
 * the field's own name, replacing whatever `out` held.
 */
#include "text_records.hpp"

namespace zandrel {

// The search-and-replace record has no position keys: `replacements` is the total counted over
// every slide searched.
void to_json(Json& out, const TextReplacementSummary& summary) {
    out = Json{{"path", summary.path},
               {"replacements", summary.replacements},
               {"part_count", summary.part_count},
               {"has_vba", summary.has_vba}};
}

// The slide and run indices are written back as the caller passed them, ahead of the count and the
// package facts.
void to_json(Json& out, const TextRunReplacementSummary& summary) {
    out = Json{{"path", summary.path},
               {"slide_index", summary.slide_index},
               {"run_index", summary.run_index},
               {"replacements", summary.replacements},
               {"part_count", summary.part_count},
               {"has_vba", summary.has_vba}};
}

void to_json(Json& out, const ShapeTextSetSummary& summary) {
    out = Json{{"path", summary.path},
               {"slide_index", summary.slide_index},
               {"shape_index", summary.shape_index},
               {"replacements", summary.replacements},
               {"part_count", summary.part_count},
               {"has_vba", summary.has_vba}};
}

// Same layout as the shape record, with `paragraph_index` added between `shape_index` and the
// counts.
void to_json(Json& out, const ParagraphTextSetSummary& summary) {
    out = Json{{"path", summary.path},
               {"slide_index", summary.slide_index},
               {"shape_index", summary.shape_index},
               {"paragraph_index", summary.paragraph_index},
               {"replacements", summary.replacements},
               {"part_count", summary.part_count},
               {"has_vba", summary.has_vba}};
}

}  // namespace zandrel
