"""Placeholders added to a slide: one described by the caller, a JSON list of
them, or all of a layout's. They carry no geometry, so python-pptx finds their
position in the layout; names never repeat one on the slide; the package facts
are those of the written output; the JSON list is read by the typed decoder."""

import json
import re
import zipfile

import pptx
import pytest

import zandrel_native as zn
from conftest import assert_adds_no_problem, corpus_decks, raw_entry
from fixtures import deck_parts, slide_layout_xml, slide_xml, text_box, write_package

SLIDE = "ppt/slides/slide1.xml"


def named_box(shape_id, name):
    return text_box(shape_id, name, "x")


def layout_placeholder(shape_id, name, ph, x):
    """A layout placeholder with its own position, as a template has it."""
    return (
        f'<p:sp><p:nvSpPr><p:cNvPr id="{shape_id}" name="{name}"/><p:cNvSpPr/><p:nvPr>{ph}</p:nvPr></p:nvSpPr>'
        f'<p:spPr><a:xfrm><a:off x="{x}" y="{x // 2}"/><a:ext cx="{x * 3}" cy="{x}"/></a:xfrm></p:spPr>'
        '<p:txBody><a:bodyPr/><a:lstStyle/><a:p/></p:txBody></p:sp>'
    )


LAYOUT_SHAPES = (
    layout_placeholder(2, "Title 1", '<p:ph type="title"/>', 457200)
    + layout_placeholder(3, "Content 2", '<p:ph idx="1"/>', 914400)
    + layout_placeholder(4, "Date 3", '<p:ph type="dt" sz="half" idx="10"/>', 1371600)
    + '<p:sp useBgFill="1"><p:nvSpPr><p:cNvPr id="5" name="Hidden"/><p:cNvSpPr/><p:nvPr><p:ph type="body" idx="2"/>'
    '</p:nvPr></p:nvSpPr><p:spPr/></p:sp>'
)


def deck(tmp_path, shapes="", layout_shapes=LAYOUT_SHAPES):
    parts = deck_parts([slide_xml(shapes)])
    parts["ppt/slideLayouts/slideLayout1.xml"] = slide_layout_xml("Title and Content", layout_shapes, "obj")
    return write_package(tmp_path / "deck.pptx", parts)


def slide_of(path):
    with zipfile.ZipFile(path) as package:
        return package.read(SLIDE).decode()


def added_shapes(path):
    """(id, name, p:ph tag) of every placeholder of the slide."""
    return re.findall(r'<p:sp><p:nvSpPr><p:cNvPr id="(\d+)" name="([^"]*)"/><p:cNvSpPr><a:spLocks noGrp="1"/>'
                      r'</p:cNvSpPr><p:nvPr>(<p:ph[^>]*/>)</p:nvPr>', slide_of(path))


@pytest.mark.parametrize("existing, description, expected", [
    ([], ("title", None, None, None), ("2", "Title 1", '<p:ph type="title"/>')),
    ([], (None, None, None, "1"), ("2", "Content Placeholder 1", '<p:ph idx="1"/>')),
    ([], ("obj", "horz", "full", "0"), ("2", "Content Placeholder 1", "<p:ph/>")),
    ([], ("", "", "", ""), ("2", "Content Placeholder 1", "<p:ph/>")),
    ([], ("body", "vert", None, None), ("2", "Vertical Text Placeholder 1", '<p:ph type="body" orient="vert"/>')),
    ([], ("ctrTitle", "vert", "half", "3"),
     ("2", "Vertical Title 1", '<p:ph type="ctrTitle" orient="vert" sz="half" idx="3"/>')),
    ([], ("dgm", None, None, None), ("2", "SmartArt Placeholder 1", '<p:ph type="dgm"/>')),
    # taken names are skipped, from id - 1 on
    ([(2, "Title 1")], ("title", None, None, None), ("3", "Title 2", '<p:ph type="title"/>')),
    ([(2, "Title 1"), (3, "Title 2")], ("title", None, None, None), ("4", "Title 3", '<p:ph type="title"/>')),
    ([(2, "Title 2"), (3, "Title 3")], ("title", None, None, None), ("4", "Title 4", '<p:ph type="title"/>')),
], ids=lambda value: repr(value)[:40])
def test_one_placeholder_is_named_and_described(tmp_path, existing, description, expected):
    source = deck(tmp_path, "".join(named_box(i, name) for i, name in existing))
    out = tmp_path / "out.pptx"
    record = json.loads(zn.add_slide_placeholder_shape_json(str(source), str(out), 0, *description))
    assert record == {"path": str(out), "slide_index": 0, "slide_part": SLIDE, "placeholder_type": description[0],
                      "placeholder_idx": description[3], "shape_id": int(expected[0]), "part_count": 11, "has_vba": False}
    assert added_shapes(out) == [expected]
    assert_adds_no_problem(source, [out])


def test_values_are_written_as_given_and_escaped(tmp_path):
    source, out = deck(tmp_path), tmp_path / "out.pptx"
    zn.add_slide_placeholder_shape_json(str(source), str(out), 0, "custom&<", None, None, "1\"2")
    assert added_shapes(out) == [("2", "Content Placeholder 1", '<p:ph type="custom&amp;&lt;" idx="1&quot;2"/>')]


def test_names_of_one_call_do_not_repeat_each_other_or_the_slide(tmp_path):
    # largest id 2, but "Title 1" to "Title 3" are taken already
    source = deck(tmp_path, named_box(2, "Title 1") + '<p:sp><p:nvSpPr><p:cNvPr id="1" name="Title 2"/>'
                  '<p:cNvSpPr/><p:nvPr/></p:nvSpPr><p:spPr/></p:sp>' + named_box(2, "Title 3"))
    out = tmp_path / "out.pptx"
    descriptions = [{"placeholder_type": "title"}, {"placeholder_type": "title", "comment": "ignored"},
             {"placeholder_type": None, "placeholder_idx": "1"}, {}]
    record = json.loads(zn.add_slide_placeholder_shapes_json(str(source), str(out), 0, json.dumps(descriptions)))
    assert record["shape_ids"] == [3, 4, 5, 6]
    assert added_shapes(out) == [("3", "Title 4", '<p:ph type="title"/>'), ("4", "Title 5", '<p:ph type="title"/>'),
                                 ("5", "Content Placeholder 4", '<p:ph idx="1"/>'),
                                 ("6", "Content Placeholder 5", "<p:ph/>")]


def test_a_layouts_placeholders_take_their_place_from_it(tmp_path):
    source = deck(tmp_path, named_box(2, "TextBox 1"))
    out = tmp_path / "out.pptx"
    record = json.loads(zn.add_slide_layout_placeholders_json(str(source), str(out), 0, 0))
    assert record["shape_ids"] == [3, 4]  # the date and the useBgFill shape are not taken
    slide = pptx.Presentation(str(out)).slides[0]
    found = {shape.shape_id: shape for shape in slide.placeholders}
    title, content = found[3], found[4]
    assert (title.placeholder_format.type, title.placeholder_format.idx) == (pptx.enum.shapes.PP_PLACEHOLDER.TITLE, 0)
    assert content.placeholder_format.idx == 1
    assert (title.left, title.top, title.width, title.height) == (457200, 228600, 1371600, 457200)
    assert (content.left, content.top, content.width, content.height) == (914400, 457200, 2743200, 914400)
    assert_adds_no_problem(source, [out])


def test_only_the_slide_is_written_and_the_facts_are_the_outputs(tmp_path):
    parts = deck_parts([slide_xml()])
    parts["ppt/vbaProject.bin"] = b"macros"
    source = write_package(tmp_path / "deck.pptm", parts)
    out = tmp_path / "out.pptm"
    record = json.loads(zn.add_slide_placeholder_shape_json(str(source), str(out), 0, "title", None, None, None))
    parts = json.loads(zn.inspect_package_json(str(out)))["parts"]
    has_vba = any(part["kind"] == "vba" for part in parts)
    assert (record["part_count"], record["has_vba"]) == (len(parts), has_vba) == (12, True)
    with zipfile.ZipFile(source) as before, zipfile.ZipFile(out) as after:
        assert after.namelist() == before.namelist()
        for info in after.infolist():
            if info.filename != SLIDE:
                assert raw_entry(out, info) == raw_entry(source, before.getinfo(info.filename)), info.filename


@pytest.mark.parametrize("call, message", [
    (lambda i, o: zn.add_slide_placeholder_shapes_json(i, o, 0, "[]"),
     "invalid input: at least one placeholder shape is required"),
    (lambda i, o: zn.add_slide_placeholder_shapes_json(i, o, 0, '[{"placeholder_type": 1}]'),
     "invalid type: integer `1`, expected a string at line 1 column 23"),
    (lambda i, o: zn.add_slide_placeholder_shapes_json(i, o, 0, '[\n {"placeholder_idx": "1",\n  "placeholder_idx": "2"}]'),
     "duplicate field `placeholder_idx` at line 3 column 19"),
    (lambda i, o: zn.add_slide_placeholder_shapes_json(i, o, 0, '{"placeholder_type": "title"}'),
     "invalid type: map, expected a sequence at line 1 column 29"),
    (lambda i, o: zn.add_slide_placeholder_shapes_json(i, o, 0, "[" * 129 + "]" * 129),
     "recursion limit exceeded at line 1 column 129"),
    (lambda i, o: zn.add_slide_placeholder_shapes_json(i, o, 0, '[{"placeholder_type": "ti\\u0001tle"}]'),
     "invalid input: text contains a character that XML does not allow: U+0001"),
    (lambda i, o: zn.add_slide_placeholder_shape_json(i, o, 0, None, None, "\x02", None),
     "invalid input: text contains a character that XML does not allow: U+0002"),
])
def test_descriptions_are_refused_before_the_deck_is_opened(tmp_path, call, message):
    out = tmp_path / "out.pptx"
    with pytest.raises(RuntimeError) as raised:
        call(str(tmp_path / "missing.pptx"), str(out))
    assert str(raised.value) == message
    assert not out.exists()


@pytest.mark.parametrize("call, message", [
    (lambda i, o: zn.add_slide_placeholder_shape_json(i, o, 1, "title", None, None, None),
     "invalid input: slide index 1 was not found"),
    (lambda i, o: zn.add_slide_layout_placeholders_json(i, o, 0, 1),
     "xml text decode error: slide layout index 1 was not found"),
])
def test_missing_targets_write_nothing(tmp_path, call, message):
    source, out = deck(tmp_path), tmp_path / "out.pptx"
    with pytest.raises(RuntimeError) as raised:
        call(str(source), str(out))
    assert str(raised.value) == message
    assert not out.exists()


def own_layout_index(path, slide):
    """The position of the slide's own layout among the layout parts in natural
    name order, as the layout index counts them."""
    with zipfile.ZipFile(path) as package:
        layouts = [n for n in package.namelist() if re.fullmatch(r"ppt/slideLayouts/slideLayout\d+\.xml", n)]
    layouts.sort(key=lambda name: int(re.search(r"(\d+)\.xml$", name).group(1)))
    return layouts.index(str(slide.slide_layout.part.partname).lstrip("/"))


@pytest.mark.parametrize("source", corpus_decks(include_derived=False))
def test_corpus_slides_get_their_layouts_placeholders(tmp_path, source):
    try:
        presentation = pptx.Presentation(str(source))
    except Exception as error:  # decks python-pptx cannot read are not ours to check here
        pytest.skip(f"python-pptx cannot open {source.name}: {error}")
    if not len(presentation.slides):
        pytest.skip(f"{source.name} has no slides")
    slide = presentation.slides[0]
    out = tmp_path / "out.pptx"
    try:
        layout_index = own_layout_index(source, slide)
    except ValueError:
        pytest.skip(f"{source.name}: the first slide's layout is not a numbered layout part")
    try:
        record = json.loads(zn.add_slide_layout_placeholders_json(str(source), str(out), 0, layout_index))
    except RuntimeError as error:
        assert "was not found" in str(error) or "missing </p:spTree>" in str(error), error
        return
    added = {shape.shape_id: shape for shape in pptx.Presentation(str(out)).slides[0].placeholders}
    assert sorted(added.keys() & set(record["shape_ids"])) == record["shape_ids"]
    layout = [(ph.placeholder_format.type, ph.placeholder_format.idx, ph) for ph in slide.slide_layout.placeholders]
    for shape_id in record["shape_ids"]:
        shape = added[shape_id]
        kind = (shape.placeholder_format.type, shape.placeholder_format.idx)
        assert kind in [(type_, idx) for type_, idx, _ in layout], kind
        # python-pptx inherits by idx alone, so positions compare where the idx is the layout's only one
        same_idx = [ph for _, idx, ph in layout if idx == kind[1]]
        if len(same_idx) == 1:
            ph = same_idx[0]
            assert (shape.left, shape.top, shape.width, shape.height) == (ph.left, ph.top, ph.width, ph.height)
    assert_adds_no_problem(source, [out])
