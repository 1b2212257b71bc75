// Times adding a shape at the end of a slide, in a group three levels deep,
// and gathering that group's first child into a new group, on slides of 5,000
// and 10,000 text shapes (each with a few runs of text, about as large as real
// ones, so both slides are far larger than the processor's caches). Every walk
// must be linear: the doubled slide may take at most 2.2 times as long. Each
// result is checked before it is timed.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "shape_splice.hpp"

namespace {

using namespace zandrel;

std::string text_shape(int id) {
    const std::string run =
        "<a:r><a:rPr lang=\"en-US\" sz=\"1800\" dirty=\"0\"><a:solidFill><a:schemeClr val=\"tx1\"/></a:solidFill>"
        "<a:latin typeface=\"Calibri\"/></a:rPr><a:t>a line of text</a:t></a:r>";
    const std::string n = std::to_string(id);
    return "<p:sp><p:nvSpPr><p:cNvPr id=\"" + n + "\" name=\"S" + n +
           "\"/><p:cNvSpPr/><p:nvPr/></p:nvSpPr><p:spPr><a:xfrm><a:off x=\"" + n + "\" y=\"" + n +
           "\"/><a:ext cx=\"10\" cy=\"10\"/></a:xfrm><a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></p:spPr>"
           "<p:txBody><a:bodyPr/><a:lstStyle/><a:p>" + run + run + run + run + "</a:p></p:txBody></p:sp>";
}

std::string group(int id, const std::string& children) {
    const std::string n = std::to_string(id);
    return "<p:grpSp><p:nvGrpSpPr><p:cNvPr id=\"" + n + "\" name=\"G" + n +
           "\"/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr><p:grpSpPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"0\" "
           "cy=\"0\"/><a:chOff x=\"0\" y=\"0\"/><a:chExt cx=\"0\" cy=\"0\"/></a:xfrm></p:grpSpPr>" + children +
           "</p:grpSp>";
}

// `shapes` text shapes, then three groups nested in each other.
std::string slide_with(int shapes) {
    std::string tree;
    for (int id = 2; id < shapes; ++id) tree += text_shape(id);
    tree += group(shapes, group(shapes + 1, group(shapes + 2, text_shape(1))));
    return "<p:sld xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
           "xmlns:p=\"http://schemas.openxmlformats.org/presentationml/2006/main\"><p:cSld><p:spTree><p:nvGrpSpPr>"
           "<p:cNvPr id=\"1\" name=\"\"/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr><p:grpSpPr/>" + tree +
           "</p:spTree></p:cSld></p:sld>";
}

const NewShapes one_shape{1, 0, [](std::uint64_t id) -> Result<std::string> {
                              return "<p:sp><p:nvSpPr><p:cNvPr id=\"" + std::to_string(id) +
                                     "\" name=\"new\"/></p:nvSpPr><p:spPr><a:xfrm/></p:spPr></p:sp>";
                          }};
const ShapeTarget deepest{ShapeTarget::Kind::Group, GroupAddress{0, 0, 0}};
const std::vector<std::uint64_t> first_child{0};

// The three walks once each; false when one fails or adds nothing.
bool walk(const std::string& slide) {
    auto nested = add_shapes_to_slide_xml(slide, deepest, one_shape);
    auto last = add_shapes_to_slide_xml(slide, {}, one_shape);
    auto grouped = group_existing_children_in_slide_xml(slide, deepest.group, first_child);
    return nested.ok() && last.ok() && grouped.ok() && nested->xml.size() > slide.size() &&
           last->xml.size() > slide.size() && grouped->xml.size() > slide.size();
}

double seconds_for(const std::string& slide) {
    const auto started = std::chrono::steady_clock::now();
    for (int repeat = 0; repeat < 2; ++repeat) walk(slide);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
}

}  // namespace

int main() {
    const std::string small = slide_with(5000);
    const std::string large = slide_with(10000);
    if (!walk(small) || !walk(large)) {
        std::printf("a walk failed\n");
        return 1;
    }
    // each round times both sizes back to back, so a busy machine weighs on
    // both alike; the median ratio ignores the rounds it disturbed anyway
    std::vector<double> ratios;
    double small_best = 1e300, large_best = 1e300;
    for (int round = 0; round < 15; ++round) {
        const double small_seconds = seconds_for(small);
        const double large_seconds = seconds_for(large);
        small_best = std::min(small_best, small_seconds);
        large_best = std::min(large_best, large_seconds);
        ratios.push_back(large_seconds / small_seconds);
    }
    std::sort(ratios.begin(), ratios.end());
    const double median = ratios[ratios.size() / 2];
    std::printf("5,000 shapes (%.2f MB): %.2f ms; 10,000 shapes: %.2f ms (three walks, twice)\n", small.size() / 1e6,
                small_best * 1e3, large_best * 1e3);
    std::printf("10,000 / 5,000 shapes, median of 15 rounds: %.2f (linear when at most 2.2)\n", median);
    return median <= 2.2 ? 0 : 1;
}
