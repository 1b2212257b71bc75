"""Shape trees nested up to 256 groups are read and edited; deeper ones are
refused by every operation that walks shapes, promptly even at the depth of
a hostile slide."""

import json
import time

import pytest

import zandrel_native as zn
from fixtures import nested_groups, slide_xml, text_box, write_deck

LIMIT = 256
REFUSAL = "^xml error: shape tree nested deeper than 256 groups$"


def nested_deck(tmp_path, depth):
    """A deck whose second slide holds `depth` groups around a text box; the
    first slide is plain, so a refusal is about the deep one alone."""
    slides = [slide_xml(text_box(2, "Plain", "plain")), slide_xml(nested_groups(depth, text_box(2, "Core", "core")))]
    return str(write_deck(tmp_path / f"nested{depth}.pptx", slides))


def innermost(shape):
    """The group depth of the slide's first shape and its innermost shape."""
    depth = 0
    while shape["kind"] == "group":
        (shape,) = shape["children"]
        depth += 1
    return depth, shape


def test_summaries_read_the_limit_and_refuse_past_it(tmp_path):
    deck = nested_deck(tmp_path, LIMIT)
    for slide in (json.loads(zn.summarize_presentation_json(deck))["slides"][1],
                  json.loads(zn.summarize_slide_at_index_json(deck, 1))):
        depth, core = innermost(slide["shapes"][0])
        assert (depth, core["name"], core["text"]) == (LIMIT, "Core", "core")

    deep = nested_deck(tmp_path, LIMIT + 1)
    with pytest.raises(RuntimeError, match=REFUSAL):
        zn.summarize_presentation_json(deep)
    with pytest.raises(RuntimeError, match=REFUSAL):
        zn.summarize_slide_at_index_json(deep, 1)
    # the plain slide of the same deck is still summarised
    assert json.loads(zn.summarize_slide_at_index_json(deep, 0))["texts"] == ["plain"]


def test_text_edit_works_at_the_limit_and_refuses_past_it(tmp_path):
    out = tmp_path / "out.pptx"
    record = json.loads(zn.set_slide_shape_text_at_index_json(nested_deck(tmp_path, LIMIT), str(out), 1, 0, "new"))
    assert record["replacements"] == 1
    depth, core = innermost(json.loads(zn.summarize_slide_at_index_json(str(out), 1))["shapes"][0])
    assert (depth, core["text"]) == (LIMIT, "new")

    refused = tmp_path / "refused.pptx"
    with pytest.raises(RuntimeError, match=REFUSAL):
        zn.set_slide_shape_text_at_index_json(nested_deck(tmp_path, LIMIT + 1), str(refused), 1, 0, "new")
    assert not refused.exists()


def test_ten_thousand_nested_groups_are_refused_promptly(tmp_path):
    # the size of slide that asked for 23 GB of summary before: 10,000
    # groups in about 250 KB
    depth = 10000
    shapes = "<p:grpSp><p:grpSpPr/>" * depth + "</p:grpSp>" * depth
    deck = str(write_deck(tmp_path / "hostile.pptx", [slide_xml(shapes)]))
    started = time.monotonic()
    for summarize in (lambda: zn.summarize_presentation_json(deck), lambda: zn.summarize_slide_at_index_json(deck, 0)):
        with pytest.raises(RuntimeError, match=REFUSAL):
            summarize()
    with pytest.raises(RuntimeError, match=REFUSAL):
        zn.set_slide_shape_text_at_index_json(deck, str(tmp_path / "out.pptx"), 0, 0, "x")
    assert time.monotonic() - started < 10
