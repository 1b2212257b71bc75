/*
 * Turns each of the four operation records into a JSON object for output. Every object is keyed by
 * the record's own field names, one key per field.
 */
#include "media_records.hpp"

namespace zandrel {

// `image_part` and `relationship_id` may name entries that already existed, when an identical
// image was reused, rather than new ones.
void to_json(Json& out, const ImageAddSummary& summary) {
    out = Json{{"path", summary.path},
               {"slide_index", summary.slide_index},
               {"slide_part", summary.slide_part},
               {"relationship_id", summary.relationship_id},
               {"image_part", summary.image_part},
               {"shape_id", summary.shape_id},
               {"part_count", summary.part_count},
               {"has_vba", summary.has_vba}};
}

// Has no slide fields. The two string lists go in as the record holds them: replaced parts in
// package order and external targets in the order met.
void to_json(Json& out, const ImageReplacementSummary& summary) {
    out = Json{{"path", summary.path},
               {"relationship_id", summary.relationship_id},
               {"replacements", summary.replacements},
               {"replaced_parts", summary.replaced_parts},
               {"part_count", summary.part_count},
               {"has_vba", summary.has_vba},
               {"external_targets", summary.external_targets}};
}

// `media_relationship_id` and `video_relationship_id` both point at the same media part, through
// different relationship types.
void to_json(Json& out, const MovieAddSummary& summary) {
    out = Json{{"path", summary.path},
               {"slide_index", summary.slide_index},
               {"slide_part", summary.slide_part},
               {"media_relationship_id", summary.media_relationship_id},
               {"video_relationship_id", summary.video_relationship_id},
               {"poster_relationship_id", summary.poster_relationship_id},
               {"media_part", summary.media_part},
               {"poster_part", summary.poster_part},
               {"shape_id", summary.shape_id},
               {"part_count", summary.part_count},
               {"has_vba", summary.has_vba}};
}

// `ole_part` is the embedded binary and `icon_part` the picture drawn for it.
void to_json(Json& out, const OleObjectAddSummary& summary) {
    out = Json{{"path", summary.path},
               {"slide_index", summary.slide_index},
               {"slide_part", summary.slide_part},
               {"ole_relationship_id", summary.ole_relationship_id},
               {"icon_relationship_id", summary.icon_relationship_id},
               {"ole_part", summary.ole_part},
               {"icon_part", summary.icon_part},
               {"shape_id", summary.shape_id},
               {"part_count", summary.part_count},
               {"has_vba", summary.has_vba}};
}

}  // namespace zandrel
