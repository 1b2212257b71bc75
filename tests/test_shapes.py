"""Adding shapes: every shape entry point on a small deck, each output read
back by python-pptx and compared entry by entry with its input; then the
values of the top-level adds (presets, guides, connector ends and glue,
freeform paths, ids, value ranges) and slides that bind the namespaces to
other prefixes."""

import json
import zipfile

import pptx
import pytest
from lxml import etree

import zandrel_native as zn
from conftest import SHARED, VALIDATOR, assert_adds_no_problem
from fixtures import (GROUP_TREE_MAX_ID, deck_parts, drawingml_declared_on_each_use, group_tree_slide, prefix_as,
                      slide_xml, text_box, write_deck, write_package)
from shape_checks import add_and_check, check_auto_shape, check_connector, find, path_operations
from shape_entry_points import NAMES, PATH, arguments, call

MAX_EMU = 27273042316900


@pytest.fixture(params=[False, True], ids=["plain", "trailing extLst"])
def tree_deck(request, tmp_path):
    return write_deck(tmp_path / "deck.pptx", [group_tree_slide(ext_lists=request.param)])


@pytest.mark.parametrize("name", NAMES)
def test_every_entry_point_adds_its_shape(tree_deck, tmp_path, name):
    add_and_check(name, tree_deck, tmp_path / "out" / "new.pptx")


def test_every_output_adds_no_validator_problem(tmp_path):
    if not VALIDATOR.exists():
        pytest.skip(f"validator not found at {VALIDATOR}")
    outputs = []
    for ext_lists in (False, True):
        deck = write_deck(tmp_path / f"deck{ext_lists}.pptx", [group_tree_slide(ext_lists)])
        for name in NAMES:
            outputs.append(tmp_path / f"{name}-{ext_lists}.pptx")
            call(name, arguments(name, deck, outputs[-1]))
        assert_adds_no_problem(deck, outputs[-len(NAMES):])


SCHEMA = SHARED / "schemas" / "ecma376" / "dml-main.xsd"
LINE_PRESETS = ["line", "straightConnector1", "bentConnector2", "bentConnector3", "bentConnector4", "bentConnector5",
                "curvedConnector2", "curvedConnector3", "curvedConnector4", "curvedConnector5"]


def accepted_presets():
    """ST_ShapeType's values, read from the schema itself, but the lines and connectors."""
    if not SCHEMA.exists():
        return []
    values = etree.parse(str(SCHEMA)).xpath("//xsd:simpleType[@name='ST_ShapeType']//xsd:enumeration/@value",
                                            namespaces={"xsd": "http://www.w3.org/2001/XMLSchema"})
    return [str(v) for v in values if v not in LINE_PRESETS]


ACCEPTED_PRESETS = accepted_presets() or [
    pytest.param(None, marks=pytest.mark.skip(reason=f"schema not found at {SCHEMA}"))]

DISPLAY_NAMES = {
    "triangle": "Triangle", "rtTriangle": "Right Triangle", "rect": "Rectangle", "diamond": "Diamond",
    "parallelogram": "Parallelogram", "trapezoid": "Trapezoid", "hexagon": "Hexagon", "octagon": "Octagon",
    "star5": "5-Point Star", "roundRect": "Rounded Rectangle", "plaque": "Plaque", "ellipse": "Oval",
    "homePlate": "Pentagon", "chevron": "Chevron", "blockArc": "Block Arc", "donut": "Donut",
    "noSmoking": "No Symbol", "rightArrow": "Right Arrow", "leftArrow": "Left Arrow", "upArrow": "Up Arrow",
    "downArrow": "Down Arrow", "cube": "Cube", "can": "Can", "heart": "Heart", "smileyFace": "Smiley Face",
    "arc": "Arc", "borderCallout2": "Line Callout 2", "cloud": "Cloud", "leftRightRibbon": "Left Right Ribbon",
    "plus": "Cross", "flowChartProcess": "Flowchart Process", "flowChartDecision": "Flowchart Decision",
    "flowChartInputOutput": "Flowchart Data", "flowChartDocument": "Flowchart Document",
    "flowChartOfflineStorage": "Flowchart Offline Storage",
}


def test_the_schema_gives_177_accepted_presets():
    if not SCHEMA.exists():
        pytest.skip(f"schema not found at {SCHEMA}")
    assert len(accepted_presets()) == 177 and set(DISPLAY_NAMES) <= set(accepted_presets())


@pytest.fixture(scope="module")
def text_deck(tmp_path_factory):
    return write_deck(tmp_path_factory.mktemp("deck") / "deck.pptx")


@pytest.mark.parametrize("preset", ACCEPTED_PRESETS)
def test_every_accepted_preset(text_deck, tmp_path, preset):
    out = tmp_path / "out.pptx"
    result = json.loads(zn.add_slide_auto_shape_json(str(text_deck), str(out), 0, preset, 10, 20, 30, 40))
    assert (result["preset_geometry"], result["shape_id"]) == (preset, 3)
    shape = pptx.Presentation(str(out)).slides[0].shapes[-1]
    check_auto_shape(shape, 3, preset, (10, 20, 30, 40), [""])
    assert shape.name == f"{DISPLAY_NAMES.get(preset, 'Auto Shape')} 2"


REJECTED = [(name, {"preset_geometry": preset}, "auto shape", preset)
            for name, preset in zip(["add_slide_auto_shape_json", "add_slide_auto_shape_with_text_json"] * 5,
                                    LINE_PRESETS)] + [
    ("add_slide_auto_shape_with_text_json", {"preset_geometry": "Rect"}, "auto shape", "Rect"),
    ("add_slide_auto_shape_with_options_json", {"preset_geometry": " rect"}, "auto shape", " rect"),
    ("add_slide_group_auto_shape_with_text_json", {"preset_geometry": "straightConnector1"}, "auto shape",
     "straightConnector1"),
    ("add_slide_connector_json", {"preset_geometry": "straightConnector1"}, "connector", "straightConnector1"),
    ("add_slide_connected_connector_json", {"preset_geometry": "rect"}, "connector", "rect"),
    ("add_slide_deeper_nested_group_connector_json", {"preset_geometry": "bentConnector2"}, "connector",
     "bentConnector2"),
    # the begin preset is checked first, then the end preset, then the connector's
    ("add_slide_connected_connector_with_auto_shapes_json",
     {"begin_preset_geometry": "", "end_preset_geometry": "x", "connector_preset_geometry": "y"}, "auto shape", ""),
    ("add_slide_connected_group_connector_with_auto_shapes_json",
     {"end_preset_geometry": "line", "connector_preset_geometry": "y"}, "auto shape", "line"),
    ("add_slide_connected_connector_with_auto_shapes_json", {"connector_preset_geometry": "rect"}, "connector",
     "rect"),
]


@pytest.mark.parametrize("name, overrides, family, preset", REJECTED)
def test_unsupported_presets_fail_before_the_package_is_opened(tmp_path, name, overrides, family, preset):
    out = tmp_path / "new" / "out.pptx"
    with pytest.raises(RuntimeError) as raised:
        call(name, arguments(name, tmp_path / "missing.pptx", out, **overrides))
    assert str(raised.value) == f"invalid input: unsupported {family} preset geometry: {preset}"
    assert not out.parent.exists()


@pytest.mark.parametrize("preset", ["line", "bentConnector3", "curvedConnector3"])
def test_the_three_connector_presets(text_deck, tmp_path, preset):
    out = tmp_path / "out.pptx"
    result = json.loads(zn.add_slide_connector_json(str(text_deck), str(out), 0, preset, 1, 2, 3, 4))
    assert result["preset_geometry"] == preset
    check_connector(pptx.Presentation(str(out)).slides[0].shapes[-1], 3, preset, (1, 2, 3, 4), None, None)


@pytest.mark.parametrize("text, guides, paragraphs", [
    (None, [], [""]),
    ("", [["adj", 0]], [""]),
    ("one\ntwo", [["adj1", 10000], ["adj2", -5], ["_x.y-z", 9223372036854775807]], ["one", "two"]),
    ("<&>\"'", [["adj", -9223372036854775808]], ["<&>\"'"]),
])
def test_auto_shape_options_write_text_and_guides_in_order(text_deck, tmp_path, text, guides, paragraphs):
    out = tmp_path / "out.pptx"
    zn.add_slide_auto_shape_with_options_json(str(text_deck), str(out), 0, "wedgeRoundRectCallout", 1, 2, 3, 4, text,
                                              json.dumps(guides))
    shape = pptx.Presentation(str(out)).slides[0].shapes[-1]
    check_auto_shape(shape, 3, "wedgeRoundRectCallout", (1, 2, 3, 4), paragraphs, guides)


def test_guides_are_read_by_python_pptx_as_adjustments(text_deck, tmp_path):
    out = tmp_path / "out.pptx"
    zn.add_slide_auto_shape_with_options_json(str(text_deck), str(out), 0, "roundRect", 1, 2, 3, 4, None,
                                              '[["adj", 25000]]')
    assert pptx.Presentation(str(out)).slides[0].shapes[-1].adjustments[0] == 0.25


@pytest.mark.parametrize("guide_name", ['a"b', "a<b", "a&b", "a b", "", "1adj", "-adj", "adj>", "ad'j"])
def test_guide_names_that_are_not_xml_names_are_refused(tmp_path, guide_name):
    out = tmp_path / "new" / "out.pptx"
    with pytest.raises(RuntimeError) as raised:
        zn.add_slide_auto_shape_with_options_json(str(tmp_path / "missing.pptx"), str(out), 0, "rect", 1, 2, 3, 4,
                                                  None, json.dumps([["adj", 1], [guide_name, 2]]))
    assert str(raised.value) == f"invalid input: adjustment guide name is not valid: {guide_name}"
    assert not out.parent.exists()


# (begin x, y, end x, y) and what python-pptx reads back as the same points
CONNECTOR_ENDS = [(100, 200, 50, 50), (50, 50, 100, 200), (100, 50, 50, 200), (50, 200, 100, 50), (7, 7, 7, 7),
                  (0, 0, MAX_EMU, MAX_EMU)]


@pytest.mark.parametrize("ends", CONNECTOR_ENDS)
def test_connector_ends_in_every_direction(text_deck, tmp_path, ends):
    out = tmp_path / "out.pptx"
    zn.add_slide_connector_json(str(text_deck), str(out), 0, "line", *ends)
    shape = pptx.Presentation(str(out)).slides[0].shapes[-1]
    check_connector(shape, 3, "line", ends, None, None)
    xfrm = shape._element.spPr[0]
    assert (xfrm.get("flipH"), xfrm.get("flipV")) == ("1" if ends[0] > ends[2] else None,
                                                     "1" if ends[1] > ends[3] else None)


# begin shape id, begin site, end shape id, end site -> glue read back
GLUES = [
    ((None, None, None, None), None, None),
    ((3, None, None, 2), (3, 0), None),  # a site without its shape is ignored
    ((None, 5, 9, None), None, (9, 0)),
    ((2, 1, 2, 3), (2, 1), (2, 3)),
    ((4294967295, 4294967295, 0, 0), (4294967295, 4294967295), (0, 0)),
    ((77, 0, 78, 1), (77, 0), (78, 1)),  # ids are written as given, not looked up
]


@pytest.mark.parametrize("name", ["add_slide_connected_connector_json", "add_slide_connected_group_connector_json"])
@pytest.mark.parametrize("glue, begin, end", GLUES)
def test_connector_glue(tmp_path, name, glue, begin, end):
    deck = write_deck(tmp_path / "deck.pptx", [group_tree_slide()])
    values = dict(zip(["begin_shape_id", "begin_cxn_pt_idx", "end_shape_id", "end_cxn_pt_idx"], glue))
    _, shape = add_and_check(name, deck, tmp_path / "out.pptx", **values)
    check_connector(shape, GROUP_TREE_MAX_ID + 1, "bentConnector3", (3000000, 2000000, 1000000, 500000), begin, end)
    if begin is None and end is None:
        assert len(find(shape._element, "p:nvCxnSpPr/p:cNvCxnSpPr")[0]) == 0


@pytest.mark.parametrize("name", ["add_slide_connected_connector_json", "add_slide_connected_group_connector_json",
                                  "add_slide_connected_connector_with_auto_shapes_json",
                                  "add_slide_connected_group_connector_with_auto_shapes_json"])
@pytest.mark.parametrize("param", ["begin_shape_id", "begin_cxn_pt_idx", "end_shape_id", "end_cxn_pt_idx"])
def test_glue_values_past_32_bits_are_refused(tmp_path, name, param):
    if param.endswith("shape_id") and "with_auto_shapes" in name:
        pytest.skip("the shapes it glues to are its own")
    deck = write_deck(tmp_path / "deck.pptx", [group_tree_slide()])
    out = tmp_path / "out.pptx"
    with pytest.raises(RuntimeError) as raised:
        call(name, arguments(name, deck, out, **{"begin_shape_id": 5, "end_shape_id": 6, param: 4294967296}))
    assert str(raised.value).startswith("invalid input: ") and param in str(raised.value)
    assert not out.exists()


@pytest.mark.parametrize("operations, box, size", [
    (PATH, (-100, -200, 300, 400), (100, 80)),
    ([{"type": "close"}], (0, 0, 1, 1), (1, 1)),
    ([{"type": "line_to", "x": -5, "y": -6}, {"type": "close"}, {"type": "close"}, {"type": "move_to", "x": 1, "y": 2}],
     (-MAX_EMU, -MAX_EMU, MAX_EMU, MAX_EMU), (MAX_EMU, 0)),
    ([{"type": "move_to", "x": -MAX_EMU, "y": MAX_EMU}], (MAX_EMU, 5, 0, 0), (0, 0)),
])
def test_freeform_paths_are_written_as_given(text_deck, tmp_path, operations, box, size):
    out = tmp_path / "out.pptx"
    result = json.loads(zn.add_slide_freeform_shape_with_text_json(
        str(text_deck), str(out), 0, *box, *size, json.dumps(operations), "path"))
    shape = pptx.Presentation(str(out)).slides[0].shapes[-1]
    assert (shape.shape_id, result["shape_id"]) == (3, 3)
    assert (shape.left, shape.top, shape.width, shape.height) == box
    assert path_operations(shape) == (size, operations)
    assert shape.text_frame.text == "path"


def test_freeform_needs_a_path_operation(text_deck, tmp_path):
    out = tmp_path / "out.pptx"
    with pytest.raises(RuntimeError, match="^invalid input: freeform shape requires at least one path operation$"):
        zn.add_slide_freeform_shape_json(str(text_deck), str(out), 0, 0, 0, 1, 1, 1, 1, "[]")
    assert not out.exists()


# entry point, parameter, value, range
OUT_OF_RANGE = [
    ("add_slide_text_box_json", "x_emu", MAX_EMU + 1, (-MAX_EMU, MAX_EMU)),
    ("add_slide_text_box_with_text_json", "cy_emu", MAX_EMU + 1, (0, MAX_EMU)),
    ("add_slide_auto_shape_json", "y_emu", 2**64 - 1, (-MAX_EMU, MAX_EMU)),
    ("add_slide_group_auto_shape_with_text_json", "cx_emu", 2**63, (0, MAX_EMU)),
    ("add_slide_connector_json", "begin_x_emu", MAX_EMU + 1, (-MAX_EMU, MAX_EMU)),
    ("add_slide_nested_group_connector_in_new_group_json", "end_y_emu", MAX_EMU + 1, (-MAX_EMU, MAX_EMU)),
    ("add_slide_connected_connector_with_auto_shapes_json", "begin_cx_emu", MAX_EMU + 1, (0, MAX_EMU)),
    ("add_slide_connected_connector_with_auto_shapes_json", "end_y_emu", MAX_EMU + 1, (-MAX_EMU, MAX_EMU)),
    ("add_slide_connected_group_connector_with_auto_shapes_json", "connector_end_x_emu", MAX_EMU + 1,
     (-MAX_EMU, MAX_EMU)),
    ("add_slide_freeform_shape_json", "x_emu", -MAX_EMU - 1, (-MAX_EMU, MAX_EMU)),
    ("add_slide_freeform_shape_with_text_json", "y_emu", MAX_EMU + 1, (-MAX_EMU, MAX_EMU)),
    ("add_slide_group_freeform_shape_with_text_json", "cx_emu", -1, (0, MAX_EMU)),
    ("add_slide_deeper_nested_group_freeform_shape_with_text_json", "path_w", -1, (0, MAX_EMU)),
    ("add_slide_nested_group_freeform_shape_in_new_group_with_text_json", "path_h", MAX_EMU + 1, (0, MAX_EMU)),
]


@pytest.mark.parametrize("name, param, value, bounds", OUT_OF_RANGE)
def test_values_outside_the_schema_range_are_refused_by_name(tmp_path, name, param, value, bounds):
    out = tmp_path / "new" / "out.pptx"
    with pytest.raises(RuntimeError) as raised:
        call(name, arguments(name, tmp_path / "missing.pptx", out, **{param: value}))
    assert str(raised.value) == f"invalid input: {param} {value} is outside the range {bounds[0]} to {bounds[1]}"
    assert not out.parent.exists()


@pytest.mark.parametrize("name, param, value, bounds", OUT_OF_RANGE)
def test_values_at_the_range_ends_are_accepted(tmp_path, name, param, value, bounds):
    deck = write_deck(tmp_path / "deck.pptx", [group_tree_slide()])
    limit = bounds[0] if value < bounds[0] else bounds[1]
    add_and_check(name, deck, tmp_path / "out.pptx", **{param: limit})


def test_successive_adds_take_the_next_ids_in_call_order(text_deck, tmp_path):
    first, second = tmp_path / "one.pptx", tmp_path / "two.pptx"
    assert json.loads(zn.add_slide_text_box_with_text_json(str(text_deck), str(first), 0, 1, 2, 3, 4, "a"))[
        "shape_id"] == 3
    assert json.loads(zn.add_slide_text_box_json(str(first), str(second), 0, 5, 6, 7, 8))["shape_id"] == 4
    shapes = pptx.Presentation(str(second)).slides[0].shapes
    assert [(s.shape_id, s.name, s.text_frame.text) for s in shapes] == [
        (2, "TextBox 1", "Hello"), (3, "TextBox 2", "a"), (4, "TextBox 3", "")]


def test_the_shape_tree_end_named_in_a_later_comment_is_not_the_anchor(tmp_path):
    slide = slide_xml(text_box(4, "T", "Hello")).replace("</p:sld>", "<!-- </p:spTree> --></p:sld>")
    deck = write_deck(tmp_path / "deck.pptx", [slide])
    out = tmp_path / "out.pptx"
    zn.add_slide_text_box_with_text_json(str(deck), str(out), 0, 1, 2, 3, 4, "new")
    shapes = pptx.Presentation(str(out)).slides[0].shapes
    assert [(s.shape_id, s.name, s.text_frame.text) for s in shapes] == [(4, "T", "Hello"), (5, "TextBox 4", "new")]


@pytest.mark.parametrize("name", ["add_slide_text_box_json", "add_slide_group_shape_json",
                                  "add_slide_nested_group_text_box_with_text_json"])
def test_a_missing_slide_fails_and_writes_nothing(tmp_path, name):
    deck = write_deck(tmp_path / "deck.pptx", [group_tree_slide()])
    out = tmp_path / "new" / "out.pptx"
    with pytest.raises(RuntimeError, match="^invalid input: slide index 1 was not found$"):
        call(name, arguments(name, deck, out, slide_index=1))
    assert out.parent.is_dir() and not out.exists()


# slides that name DrawingML otherwise than `a`
SLIDE_FORMS = {
    "DrawingML as d": prefix_as("a", "d"),
    "DrawingML as the default namespace": prefix_as("a", ""),
    "DrawingML declared on each use": drawingml_declared_on_each_use,
}
PREFIX_CASES = ["add_slide_text_box_with_text_json", "add_slide_auto_shape_with_options_json",
                "add_slide_connected_connector_json", "add_slide_connected_connector_with_auto_shapes_json",
                "add_slide_freeform_shape_with_text_json", "add_slide_group_shape_json",
                "add_slide_deeper_nested_group_text_box_with_text_json",
                "add_slide_nested_group_auto_shape_in_new_group_with_text_json",
                "group_slide_existing_nested_group_children_json"]


# The shape tree is found by its `p:` names, so a slide naming PresentationML
# otherwise is refused before anything is written.
@pytest.mark.parametrize("name", PREFIX_CASES)
def test_a_slide_naming_presentationml_otherwise_is_refused(tmp_path, name):
    slide = prefix_as("p", "pml")(group_tree_slide(ext_lists=True))
    deck = write_package(tmp_path / "deck.pptx", deck_parts([slide]))
    out = tmp_path / "out.pptx"
    with pytest.raises(RuntimeError, match="^invalid input: shapes can only be added where the slide names "
                                           "PresentationML with the prefix p$"):
        call(name, arguments(name, deck, out))
    assert not out.exists()


@pytest.mark.parametrize("form", SLIDE_FORMS)
def test_new_markup_in_the_slides_own_prefixes(tmp_path, form):
    deck = write_package(tmp_path / "deck.pptx", deck_parts([SLIDE_FORMS[form](group_tree_slide(ext_lists=True))]))
    outputs = []
    for name in PREFIX_CASES:
        outputs.append(tmp_path / f"{name}.pptx")
        add_and_check(name, deck, outputs[-1])
        with zipfile.ZipFile(outputs[-1]) as archive:
            etree.fromstring(archive.read("ppt/slides/slide1.xml"))  # raises on a prefix no declaration binds
    if VALIDATOR.exists():
        assert_adds_no_problem(deck, outputs)
