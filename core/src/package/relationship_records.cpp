/*
 * Writes a RelationshipSummary to JSON as an object with the keys id, relationship_type, target
 * and target_mode.
 */
#include "relationship_records.hpp"

namespace zandrel {

void to_json(Json& out, const RelationshipSummary& relationship) {
    out = Json{{"id", relationship.id},
               {"relationship_type", relationship.relationship_type},
               {"target", relationship.target},
               {"target_mode", relationship.target_mode}};
}

}  // namespace zandrel
