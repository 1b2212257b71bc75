// Result records of the picture, movie and OLE object operations.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "json_output.hpp"

namespace zandrel {

struct ImageAddSummary {
    std::string path;
    std::uint64_t slide_index = 0;
    std::string slide_part;
    std::string relationship_id;
    std::string image_part;  // new, or the identical image found
    std::uint64_t shape_id = 0;
    std::uint64_t part_count = 0;
    bool has_vba = false;
};

struct ImageReplacementSummary {
    std::string path;
    std::string relationship_id;  // as passed
    std::uint64_t replacements = 0;
    std::vector<std::string> replaced_parts;  // the parts written, in package order
    std::uint64_t part_count = 0;
    bool has_vba = false;
    // Targets of matching relationships that point outside the package,
    // reported and left alone, in the order they were met.
    std::vector<std::string> external_targets;
};

struct MovieAddSummary {
    std::string path;
    std::uint64_t slide_index = 0;
    std::string slide_part;
    std::string media_relationship_id;
    std::string video_relationship_id;
    std::string poster_relationship_id;
    std::string media_part;
    std::string poster_part;
    std::uint64_t shape_id = 0;
    std::uint64_t part_count = 0;
    bool has_vba = false;
};

struct OleObjectAddSummary {
    std::string path;
    std::uint64_t slide_index = 0;
    std::string slide_part;
    std::string ole_relationship_id;
    std::string icon_relationship_id;
    std::string ole_part;
    std::string icon_part;
    std::uint64_t shape_id = 0;
    std::uint64_t part_count = 0;
    bool has_vba = false;
};

void to_json(Json& out, const ImageAddSummary& summary);
void to_json(Json& out, const ImageReplacementSummary& summary);
void to_json(Json& out, const MovieAddSummary& summary);
void to_json(Json& out, const OleObjectAddSummary& summary);

}  // namespace zandrel
