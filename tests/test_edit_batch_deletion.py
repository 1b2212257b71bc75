"""Deleting shapes in a batch: the animations that target a deleted shape go
with it (other shapes' animations stay byte for byte), and relationships the
slide no longer refers to leave its relationship part while their parts
stay in the package."""

import re
import zipfile

import pptx
import pytest
from pptx.enum.shapes import MSO_SHAPE_TYPE

from conftest import VALIDATOR, assert_adds_no_problem
from edit_batch_checks import apply_batch, assert_only_changed, part_xml, xpath
from fixtures import (animation_timing, deck_parts, group_shape, picture, png_bytes, relationships_xml, slide_xml,
                      text_box, write_package)

SLIDE, RELS = "ppt/slides/slide1.xml", "ppt/slides/_rels/slide1.xml.rels"
HYPERLINK_BOX = (
    '<p:sp><p:nvSpPr><p:cNvPr id="6" name="Link"/><p:cNvSpPr txBox="1"/><p:nvPr/></p:nvSpPr><p:spPr/>'
    '<p:txBody><a:bodyPr/><a:lstStyle/><a:p><a:r><a:rPr lang="en-US"><a:hlinkClick r:id="rId4"/></a:rPr>'
    '<a:t>link</a:t></a:r></a:p></p:txBody></p:sp>'
)
# top-level shapes: 0 picture (rId2), 1 picture (rId2 too), 2 the link (rId4),
# 3 a group of two text boxes and a picture of rId3, 4 and 5 text boxes
SHAPES = (picture(2, "rId2") + picture(3, "rId2") + HYPERLINK_BOX
          + group_shape(10, text_box(11, "In group", "one") + text_box(12, "In group too", "two")
                        + picture(13, "rId3"))
          + text_box(20, "Animated", "A") + text_box(21, "Still", "B"))
RELATIONSHIPS = [("rId1", "slideLayout", "../slideLayouts/slideLayout1.xml"), ("rId2", "image", "../media/image1.png"),
                 ("rId3", "image", "../media/image2.png"), ("rId4", "hyperlink", "https://example.com/", "External")]
MEDIA = ["ppt/media/image1.png", "ppt/media/image2.png"]


def deck_with_timing(path, *animated):
    parts = deck_parts([slide_xml(SHAPES, animation_timing(*animated) if animated else "")])
    parts[RELS] = relationships_xml(RELATIONSHIPS)
    parts[MEDIA[0]], parts[MEDIA[1]] = png_bytes((255, 0, 0)), png_bytes((0, 0, 255))
    return write_package(path, parts)


def delete(index):
    return {"type": "delete_shape", "slide_index": 0, "shape_index": index}


def delete_child(group_id, child_id):
    return {"type": "delete_group_shape_child", "slide_index": 0, "group_shape_id": group_id,
            "child_shape_id": child_id}


def click_effect(slide, shape_id):
    """The markup of the click effect (a `p:par`) that animates `shape_id`."""
    start = slide.rindex("<p:par>", 0, slide.index(f'<p:spTgt spid="{shape_id}"/>'))
    depth, position = 0, start
    for tag in re.finditer(r"</?p:par>", slide[start:]):
        depth += -1 if tag.group(0).startswith("</") else 1
        if depth == 0:
            position = start + tag.end()
            break
    return slide[start:position]


def shape_ids(shapes):
    """Ids of the shapes and of everything inside their groups, as python-pptx reads them."""
    found = set()
    for shape in shapes:
        found.add(shape.shape_id)
        if shape.shape_type == MSO_SHAPE_TYPE.GROUP:
            found |= shape_ids(shape.shapes)
    return found


# (label, animated shape ids, edits, ids whose animations stay)
TIMING_CASES = [
    ("first of two", (20, 21), [delete(4)], {21}),
    ("second of two", (20, 21), [delete(5)], {20}),
    ("both", (20, 21), [delete(5), delete(4)], set()),
    ("a shape without animation", (20,), [delete(5)], {20}),
    ("a group child", (11, 12, 20), [delete_child(10, 12)], {11, 20}),
    ("a group with animated children", (11, 12, 20), [delete(3)], {20}),
    ("the only one", (20,), [delete(4)], set()),
]


@pytest.mark.parametrize("animated, edits, kept", [c[1:] for c in TIMING_CASES], ids=[c[0] for c in TIMING_CASES])
def test_animations_of_deleted_shapes_go(tmp_path, animated, edits, kept):
    deck = deck_with_timing(tmp_path / "deck.pptx", *animated)
    out = tmp_path / "out.pptx"
    apply_batch(deck, out, edits)
    slide = part_xml(out, SLIDE)
    targets = xpath(slide, "//p:spTgt/@spid") + xpath(slide, "//p:bldP/@spid")
    assert {int(spid) for spid in targets} == kept
    with zipfile.ZipFile(deck) as before, zipfile.ZipFile(out) as after:
        old, new = before.read(SLIDE).decode(), after.read(SLIDE).decode()
    for shape_id in kept:
        assert click_effect(old, shape_id) in new
    assert len(xpath(slide, "//p:cTn[@nodeType='clickEffect']")) == len(kept)
    if not kept:
        # nothing left to play: no sequence or build list stays behind empty
        assert xpath(slide, "//p:seq | //p:bldLst") == []
    present = shape_ids(pptx.Presentation(str(out)).slides[0].shapes)
    assert kept <= present and present.isdisjoint(set(animated) - kept)
    if VALIDATOR.exists():
        assert_adds_no_problem(deck, [out])


# (label, edits, relationship ids left, replacements)
RELATIONSHIP_CASES = [
    ("a picture sharing its image", [delete(0)], {"rId1", "rId2", "rId3", "rId4"}, 1),
    ("both pictures of one image", [delete(1), delete(0)], {"rId1", "rId3", "rId4"}, 3),
    ("a hyperlink in a text box", [delete(2)], {"rId1", "rId2", "rId3"}, 2),
    ("a picture in a group", [delete_child(10, 13)], {"rId1", "rId2", "rId4"}, 2),
    ("a group holding a picture", [delete(3)], {"rId1", "rId2", "rId4"}, 2),
    ("a shape without references", [delete(5)], {"rId1", "rId2", "rId3", "rId4"}, 1),
]


@pytest.mark.parametrize("edits, left, replacements", [c[1:] for c in RELATIONSHIP_CASES],
                         ids=[c[0] for c in RELATIONSHIP_CASES])
def test_relationships_left_without_reference_are_removed(tmp_path, edits, left, replacements):
    deck = deck_with_timing(tmp_path / "deck.pptx")
    out = tmp_path / "out.pptx"
    assert apply_batch(deck, out, edits)["replacements"] == replacements
    assert {r.get("Id") for r in part_xml(out, RELS)} == left
    changed = {SLIDE} | ({RELS} if left != {"rId1", "rId2", "rId3", "rId4"} else set())
    assert_only_changed(deck, out, changed)  # the media parts stay, copied raw
    if VALIDATOR.exists():
        assert_adds_no_problem(deck, [out])
