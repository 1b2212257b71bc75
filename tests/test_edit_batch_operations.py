"""Every operation of the edit batch on a small deck: the result record, the
count each adds, what python-pptx (or the XML, where python-pptx has no
reader) finds afterwards, untouched entries copied raw, and no validator
problem the deck did not have. Then the rules of the batch itself: slide
order of processing, reorder against slide indices, passes that merge, and
an empty batch."""

import json
import zipfile

import pptx
import pytest
from pptx.dml.color import RGBColor
from pptx.enum.shapes import MSO_SHAPE_TYPE
from pptx.enum.text import MSO_ANCHOR, MSO_AUTO_SIZE, PP_ALIGN
from pptx.util import Pt

import zandrel_native as zn
from conftest import VALIDATOR, assert_adds_no_problem
from edit_batch_checks import (IMAGE, OPERATION_NAMES, SLIDE_RELS, apply_batch, assert_only_changed, edit_deck,
                               part_xml, table, xpath)
from fixtures import deck_parts, slide_xml, text_box, write_deck, write_package

SLIDES = [f"ppt/slides/slide{i}.xml" for i in range(1, 5)]
TEXT, GROUPS, TABLE, FOURTH = SLIDES


def op(operation, **fields):
    return {"type": operation, **fields}


def body(prs):
    return prs.slides[0].shapes[1].text_frame


def group(prs, *path):
    """The group at `path` of top-level group numbers and child positions on slide 1."""
    shape = [s for s in prs.slides[1].shapes if s.shape_type == MSO_SHAPE_TYPE.GROUP][path[0]]
    for position in path[1:]:
        shape = shape.shapes[position]
    return shape


def grid(prs):
    rows = prs.slides[2].shapes[0].table.rows
    return [[cell.text for cell in row.cells] for row in rows]


def first_table(prs):
    return prs.slides[2].shapes[0].table


def cell_attributes(out):
    """The attributes of every cell of the table on slide 2, row by row."""
    rows = xpath(part_xml(out, TABLE), "//a:tbl/a:tr")
    return [[dict(cell.attrib) for cell in xpath(row, "a:tc")] for row in rows]


def rels_of(out, part):
    return {r.get("Id") for r in part_xml(out, part)}


def formatting(**members):
    """A run formatting operation setting exactly the given members."""
    flags = {f"set_{name}": name in members for name in ("bold", "italic", "underline", "size", "name")}
    if "color" in members:
        flags["set_color"] = True
    return op("set_text_run_formatting", slide_index=0, **flags, **members)


# (label, edits, replacements, entries rewritten, check of the output)
CASES = [
    ("reorder_slides", [op("reorder_slides", slide_indices=[3, 0, 1, 2])], 1, {"ppt/presentation.xml"},
     lambda prs, out: [s.shapes[0].name for s in prs.slides] == ["Fourth", "Title", "Title", "Table"]),
    ("delete_shape picture", [op("delete_shape", slide_index=0, shape_index=2)], 2, {TEXT, SLIDE_RELS},
     lambda prs, out: [s.name for s in prs.slides[0].shapes] == ["Title", "Body"]
     and rels_of(out, SLIDE_RELS) == {"rId1"} and IMAGE in zipfile.ZipFile(out).namelist()),
    ("delete_shape two", [op("delete_shape", slide_index=0, shape_index=1), op("delete_shape", slide_index=0,
                                                                               shape_index=0)], 2, {TEXT},
     lambda prs, out: [s.name for s in prs.slides[0].shapes] == ["Picture 3"] and rels_of(out, SLIDE_RELS) == {
         "rId1", "rId2"}),
    ("delete_group_shape_child", [op("delete_group_shape_child", slide_index=1, group_shape_id=10,
                                     child_shape_id=12)], 1, {GROUPS},
     lambda prs, out: [s.shape_id for s in group(prs, 1).shapes] == [11, 13, 14, 15]),
    ("set_shape_text", [op("set_shape_text", slide_index=0, shape_index=1, replacement="one\n<two> & three")], 2,
     {TEXT}, lambda prs, out: [p.text for p in body(prs).paragraphs] == ["one", "<two> & three"]
     and body(prs).word_wrap is False),
    ("set_group_shape_child_text", [op("set_group_shape_child_text", slide_index=1, group_index=0, child_index=1,
                                       replacement="x\ny")], 1, {GROUPS},
     lambda prs, out: [p.text for p in group(prs, 0, 2).text_frame.paragraphs] == ["x", "y"]
     and group(prs, 0, 0).text_frame.text == "Depth one"),
    ("set_group_shape_child_paragraph_text", [op("set_group_shape_child_paragraph_text", slide_index=1,
                                                 group_index=2, child_index=1, paragraph_index=0,
                                                 replacement="new")], 1, {GROUPS},
     lambda prs, out: group(prs, 0, 1, 1, 1).text_frame.text == "new"
     and group(prs, 0, 1, 1, 0).text_frame.text == "Depth three"),
    ("set_group_shape_child_run_text appends", [op("set_group_shape_child_run_text", slide_index=1, group_index=3,
                                                   child_index=0, paragraph_index=0, run_index=1,
                                                   replacement="tail")], 1, {GROUPS},
     lambda prs, out: [r.text for r in group(prs, 1, 0).text_frame.paragraphs[0].runs] == ["a", "tail"]),
    ("set_paragraph_text", [op("set_paragraph_text", slide_index=0, shape_index=1, paragraph_index=0,
                               replacement="joined")], 2, {TEXT},
     lambda prs, out: [p.text for p in body(prs).paragraphs] == ["joined\x0b", "last"]
     and body(prs).paragraphs[0].runs[0].font.bold is True),
    ("replace_text_run", [op("replace_text_run", slide_index=0, run_index=2, replacement="SECOND")], 1, {TEXT},
     lambda prs, out: body(prs).paragraphs[0].text == "first\x0bSECOND"),
    ("set_text_run_bold", [op("set_text_run_bold", slide_index=0, run_index=0, bold=True),
                           op("set_text_run_bold", slide_index=0, run_index=1, bold=None),
                           op("set_text_run_bold", slide_index=0, run_index=3, bold=False)], 3, {TEXT},
     lambda prs, out: prs.slides[0].shapes[0].text_frame.paragraphs[0].runs[0].font.bold is True
     and [r.font.bold for p in body(prs).paragraphs for r in p.runs] == [None, None, False]),
    ("set_text_run_italic", [op("set_text_run_italic", slide_index=0, run_index=3, italic=True)], 1, {TEXT},
     lambda prs, out: [r.font.italic for p in body(prs).paragraphs for r in p.runs] == [None, None, True]),
    ("set_text_run_underline", [op("set_text_run_underline", slide_index=0, run_index=2, underline=False),
                                op("set_text_run_underline", slide_index=0, run_index=3, underline=True)], 2, {TEXT},
     lambda prs, out: [r.font.underline for p in body(prs).paragraphs for r in p.runs] == [None, False, True]),
    ("set_text_run_font_size", [op("set_text_run_font_size", slide_index=0, run_index=1, size=228600),
                                op("set_text_run_font_size", slide_index=0, run_index=2, size=12826)], 2, {TEXT},
     lambda prs, out: [r.font.size for r in body(prs).paragraphs[0].runs] == [Pt(18), Pt(1)]),
    ("set_text_run_font_name", [op("set_text_run_font_name", slide_index=0, run_index=0, name="Georgia & Co")], 1,
     {TEXT}, lambda prs, out: prs.slides[0].shapes[0].text_frame.paragraphs[0].runs[0].font.name == "Georgia & Co"),
    ("set_text_run_formatting", [formatting(bold=True, italic=False, size=304800, name="Arial", color="FF0000",
                                            run_index=2)], 5, {TEXT},
     lambda prs, out: (lambda f: (f.bold, f.italic, f.underline, f.size, f.name, f.color.rgb)
                       == (True, False, None, Pt(24), "Arial", RGBColor(0xFF, 0, 0)))(body(prs).paragraphs[0]
                                                                                       .runs[1].font)),
    ("append_paragraph_text", [op("append_paragraph_text", slide_index=0, shape_index=0, text="added\nline")], 1,
     {TEXT}, lambda prs, out: [p.text for p in prs.slides[0].shapes[0].text_frame.paragraphs]
     == ["Hello", "added\nline"]),
    # paragraph 0 ends with its end-of-paragraph properties, which stay last
    ("append_text_run", [op("append_text_run", slide_index=0, shape_index=1, paragraph_index=0, text="+x"),
                         op("append_text_run", slide_index=0, shape_index=1, paragraph_index=1, text="+more")], 2,
     {TEXT}, lambda prs, out: [p.text for p in body(prs).paragraphs] == ["first\x0bsecond+x", "last+more"]),
    ("insert_paragraph_line_break", [op("insert_paragraph_line_break", slide_index=0, shape_index=1,
                                        paragraph_index=1, run_slot=0)], 1, {TEXT},
     lambda prs, out: body(prs).paragraphs[1].text == "\x0blast"),
    ("set_paragraph_properties", [op("set_paragraph_properties", slide_index=0, shape_index=1, paragraph_index=0,
                                     set_alignment=True, alignment="ctr", set_level=True, level=2,
                                     spacing={"line_spacing": {"kind": "multiple", "value": 1.5},
                                              "space_before": {"kind": "emu", "value": 76200},
                                              "space_after": {"kind": "clear"}})], 5, {TEXT},
     lambda prs, out: (lambda p: (p.alignment, p.level, p.line_spacing, p.space_before, p.space_after)
                       == (PP_ALIGN.CENTER, 2, 1.5, Pt(6), None))(body(prs).paragraphs[0])),
    ("set_paragraph_font_properties", [op("set_paragraph_font_properties", slide_index=0, shape_index=0,
                                          paragraph_index=0, set_bold=True, bold=True, set_italic=False,
                                          italic=True, set_underline=True, underline=True, set_size=True,
                                          size=254000, set_name=True, name="Verdana", set_color=True,
                                          color="00FF00", set_language=True, language_id="de-DE")], 6, {TEXT},
     lambda prs, out: (lambda f: (f.bold, f.italic, f.underline, f.size, f.name, f.color.rgb)
                       == (True, None, True, Pt(20), "Verdana", RGBColor(0, 0xFF, 0)))(
                           prs.slides[0].shapes[0].text_frame.paragraphs[0].font)
     and xpath(part_xml(out, TEXT), "//a:pPr/a:defRPr/@lang") == ["de-DE"]),
    ("set_shape_geometry", [op("set_shape_geometry", slide_index=0, shape_index=2, x_emu=-100, y_emu=200,
                               cx_emu=300, cy_emu=400),
                            op("set_shape_geometry", slide_index=1, shape_index=1, x_emu=1, y_emu=2, cx_emu=3,
                               cy_emu=4)], 2, {TEXT, GROUPS},
     lambda prs, out: (lambda s: (s.left, s.top, s.width, s.height))(prs.slides[0].shapes[2]) == (-100, 200, 300, 400)
     and (lambda g: (g.left, g.top, g.width, g.height, g.shapes[0].left))(group(prs, 0)) == (1, 2, 3, 4, 600)),
    ("set_group_shape_child_geometry", [op("set_group_shape_child_geometry", slide_index=1, group_index=3,
                                           child_index=4, x_emu=10, y_emu=20, cx_emu=30, cy_emu=40)], 1, {GROUPS},
     lambda prs, out: (lambda s: (s.name, s.left, s.top, s.width, s.height))(group(prs, 1, 4))
     == ("Table 14", 10, 20, 30, 40)),
    ("set_text_frame_properties", [op("set_text_frame_properties", slide_index=0, shape_index=1, properties={
        "margins": {"lIns": 91440, "tIns": 45720}, "set_word_wrap": True, "word_wrap": "square",
        "set_vertical_anchor": True, "vertical_anchor": "ctr", "set_auto_size": True, "auto_size": "normAutofit"})],
     5, {TEXT},
     lambda prs, out: (lambda f: (f.margin_left, f.margin_top, f.word_wrap, f.vertical_anchor, f.auto_size)
                       == (91440, 45720, True, MSO_ANCHOR.MIDDLE, MSO_AUTO_SIZE.TEXT_TO_FIT_SHAPE))(body(prs))),
    ("replace_table_cell_text", [op("replace_table_cell_text", slide_index=2, table_index=0, row_index=1,
                                    col_index=2, replacement="a < b")], 1, {TABLE},
     lambda prs, out: grid(prs) == [["r0c0", "r0c1", "r0c2"], ["r1c0", "r1c1", "a < b"], ["r2c0", "r2c1", "r2c2"]]),
    # four cells, each with one paragraph rewritten
    ("set_table_cell_merge", [op("set_table_cell_merge", slide_index=2, table_index=0, row_min=0, row_max=1,
                                 col_min=0, col_max=1, kind="merge", paragraphs=["A", "B"])], 8, {TABLE},
     lambda prs, out: (lambda t: (t.cell(0, 0).is_merge_origin, t.cell(0, 0).span_height, t.cell(0, 0).span_width,
                                  t.cell(0, 0).text, t.cell(1, 1).is_spanned, t.cell(0, 1).is_spanned,
                                  t.cell(2, 2).is_spanned, t.cell(1, 1).text))(first_table(prs))
     == (True, 2, 2, "A\nB", True, True, False, "")
     and cell_attributes(out)[:2] == [[{"rowSpan": "2", "gridSpan": "2"}, {"rowSpan": "2", "hMerge": "1"}, {}],
                                      [{"gridSpan": "2", "vMerge": "1"}, {"hMerge": "1", "vMerge": "1"}, {}]]),
    ("set_table_style_flags", [op("set_table_style_flags", slide_index=2, table_index=0,
                                  flags={"bandCol": True, "firstRow": False})], 1, {TABLE},
     lambda prs, out: (lambda t: (t.first_row, t.horz_banding, t.vert_banding, t.first_col))(first_table(prs))
     == (False, True, True, False)
     and [dict(e.attrib) for e in xpath(part_xml(out, TABLE), "//a:tblPr")] == [{"bandRow": "1", "bandCol": "1"}]),
    ("insert_table_row", [op("insert_table_row", slide_index=2, table_index=0, row_index=1)], 1, {TABLE},
     lambda prs, out: grid(prs) == [["r0c0", "r0c1", "r0c2"], ["", "", ""], ["r1c0", "r1c1", "r1c2"],
                                    ["r2c0", "r2c1", "r2c2"]]
     and [r.height for r in first_table(prs).rows] == [370840] * 4),
    ("delete_table_row", [op("delete_table_row", slide_index=2, table_index=0, row_index=0)], 1, {TABLE},
     lambda prs, out: grid(prs) == [["r1c0", "r1c1", "r1c2"], ["r2c0", "r2c1", "r2c2"]]),
    ("insert_table_column", [op("insert_table_column", slide_index=2, table_index=0, col_index=3)], 4, {TABLE},
     lambda prs, out: grid(prs) == [[f"r{r}c0", f"r{r}c1", f"r{r}c2", ""] for r in range(3)]
     and [c.width for c in first_table(prs).columns] == [914400] * 4),
    ("delete_table_column", [op("delete_table_column", slide_index=2, table_index=0, col_index=1)], 4, {TABLE},
     lambda prs, out: grid(prs) == [[f"r{r}c0", f"r{r}c2"] for r in range(3)]),
]



def test_the_cases_cover_every_operation():
    assert sorted({edit["type"] for case in CASES for edit in case[1]}) == sorted(OPERATION_NAMES)


@pytest.fixture(scope="module")
def outputs(tmp_path_factory):
    """Each case applied to its own copy of the deck: label -> (deck, output, result)."""
    folder = tmp_path_factory.mktemp("operations")
    deck = edit_deck(folder / "deck.pptx")
    done = {}
    for index, (label, edits, *_) in enumerate(CASES):
        out = folder / "out" / f"case{index}.pptx"
        try:
            done[label] = (deck, out, apply_batch(deck, out, edits))
        except RuntimeError as error:  # reported by the case's own test
            done[label] = (deck, out, error)
    return done


@pytest.mark.parametrize("label, edits, replacements, changed, check", CASES, ids=[case[0] for case in CASES])
def test_each_operation(outputs, label, edits, replacements, changed, check):
    deck, out, result = outputs[label]
    if isinstance(result, RuntimeError):
        raise result
    with zipfile.ZipFile(out) as archive:
        assert result == {"path": str(out), "edits": len(edits), "replacements": replacements,
                          "part_count": len(archive.infolist()), "has_vba": False}
    assert check(pptx.Presentation(str(out)), out)
    assert_only_changed(deck, out, changed, raw=False)


@pytest.mark.parametrize("label, changed", [(case[0], case[3]) for case in CASES], ids=[case[0] for case in CASES])
def test_untouched_entries_are_copied_raw(outputs, label, changed):
    deck, out, result = outputs[label]
    if isinstance(result, RuntimeError):
        raise result
    assert_only_changed(deck, out, changed)


@pytest.mark.skipif(not VALIDATOR.exists(), reason=f"validator not found at {VALIDATOR}")
def test_no_operation_adds_a_validator_problem(outputs):
    deck = next(iter(outputs.values()))[0]
    assert_adds_no_problem(deck, [out for _, out, result in outputs.values() if isinstance(result, dict)])


def test_the_result_is_pretty_json_in_declaration_order(tmp_path):
    deck = edit_deck(tmp_path / "deck.pptx")
    out = tmp_path / "out.pptx"
    text = zn.apply_edit_batch_json(str(deck), str(out), json.dumps([op("set_shape_text", slide_index=3,
                                                                        shape_index=0, replacement="x")]))
    with zipfile.ZipFile(deck) as archive:
        count = len(archive.infolist())
    assert text == f'{{\n  "path": "{out}",\n  "edits": 1,\n  "replacements": 1,\n  "part_count": {count},\n' \
                   '  "has_vba": false\n}'


def test_all_cases_in_one_batch_match_them_one_by_one(tmp_path):
    """Operations that do not overlap, all in one batch, against the same
    operations applied in turn, each from the last output; the reorder comes
    last, so every slide index names the same slide either way."""
    deck = edit_deck(tmp_path / "deck.pptx")
    picked = ("set_shape_text", "set_group_shape_child_text", "replace_table_cell_text", "set_table_style_flags",
              "delete_group_shape_child", "set_shape_geometry", "insert_table_column", "reorder_slides")
    edits = sorted((edit for case in CASES if case[0] in picked for edit in case[1]),
                   key=lambda edit: edit["type"] == "reorder_slides")
    together = apply_batch(deck, tmp_path / "together.pptx", edits)
    current, total = deck, 0
    for index, edit in enumerate(edits):
        step = tmp_path / f"step{index}.pptx"
        total += apply_batch(current, step, [edit])["replacements"]
        current = step
    assert together["replacements"] == total
    with zipfile.ZipFile(tmp_path / "together.pptx") as one, zipfile.ZipFile(current) as chained:
        assert one.namelist() == chained.namelist()
        for name in one.namelist():
            assert one.read(name) == chained.read(name), name


def test_an_empty_batch_copies_the_deck(tmp_path):
    deck = edit_deck(tmp_path / "deck.pptx")
    out = tmp_path / "out.pptx"
    result = apply_batch(deck, out, [])
    assert (result["edits"], result["replacements"]) == (0, 0)
    assert_only_changed(deck, out, set())


def test_an_identity_reorder_keeps_the_presentation_and_counts_nothing(tmp_path):
    deck = edit_deck(tmp_path / "deck.pptx")
    out = tmp_path / "out.pptx"
    result = apply_batch(deck, out, [op("reorder_slides", slide_indices=[0, 1, 2, 3])])
    assert result["replacements"] == 0
    with zipfile.ZipFile(deck) as before, zipfile.ZipFile(out) as after:
        assert after.read("ppt/presentation.xml") == before.read("ppt/presentation.xml")
    assert_only_changed(deck, out, {"ppt/presentation.xml"})


@pytest.mark.parametrize("position", ["first", "last"])
def test_slide_indices_name_the_slides_as_they_were_before_the_reorder(tmp_path, position):
    deck = edit_deck(tmp_path / "deck.pptx")
    out = tmp_path / "out.pptx"
    edits = [op("set_shape_text", slide_index=3, shape_index=0, replacement="was fourth")]
    reorder = op("reorder_slides", slide_indices=[3, 2, 1, 0])
    edits = [reorder] + edits if position == "first" else edits + [reorder]
    assert apply_batch(deck, out, edits)["replacements"] == 2
    slides = pptx.Presentation(str(out)).slides
    assert slides[0].shapes[0].text_frame.text == "was fourth"
    assert slides[3].shapes[0].text_frame.text == "Hello"


def test_formatting_patches_for_one_run_merge_in_batch_order(tmp_path):
    deck = edit_deck(tmp_path / "deck.pptx")
    out = tmp_path / "out.pptx"
    edits = [formatting(bold=True, run_index=3), formatting(italic=True, run_index=3),
             formatting(bold=False, color="0000FF", run_index=0)]
    assert apply_batch(deck, out, edits)["replacements"] == 4
    last = body(pptx.Presentation(str(out))).paragraphs[1].runs[0].font
    assert (last.bold, last.italic) == (True, True)
    title = pptx.Presentation(str(out)).slides[0].shapes[0].text_frame.paragraphs[0].runs[0].font
    assert (title.bold, title.color.rgb) == (False, RGBColor(0, 0, 0xFF))
    out2 = tmp_path / "out2.pptx"
    apply_batch(deck, out2, [formatting(bold=True, run_index=3), formatting(bold=False, run_index=3)])
    assert body(pptx.Presentation(str(out2))).paragraphs[1].runs[0].font.bold is False


@pytest.mark.parametrize("cells, expected, replacements", [
    # the third names the first cell again: it is applied after the other two
    ([(0, 0, "one"), (1, 1, "two"), (0, 0, "three")], {(0, 0): "three", (1, 1): "two"}, 3),
    ([(0, 2, "x"), (5, 0, "nowhere"), (0, 7, "nowhere")], {(0, 2): "x"}, 1),
])
def test_cell_texts_in_a_row_of_operations(tmp_path, cells, expected, replacements):
    deck = edit_deck(tmp_path / "deck.pptx")
    out = tmp_path / "out.pptx"
    edits = [op("replace_table_cell_text", slide_index=2, table_index=0, row_index=r, col_index=c, replacement=t)
             for r, c, t in cells]
    assert apply_batch(deck, out, edits)["replacements"] == replacements
    texts = grid(pptx.Presentation(str(out)))
    assert texts == [[expected.get((r, c), f"r{r}c{c}") for c in range(3)] for r in range(3)]


def test_a_table_that_is_not_there_changes_nothing(tmp_path):
    deck = edit_deck(tmp_path / "deck.pptx")
    out = tmp_path / "out.pptx"
    edits = [op("replace_table_cell_text", slide_index=2, table_index=1, row_index=0, col_index=0, replacement="x"),
             op("set_table_style_flags", slide_index=2, table_index=1, flags={"bandCol": True}),
             op("set_shape_geometry", slide_index=0, shape_index=9, x_emu=0, y_emu=0, cx_emu=1, cy_emu=1)]
    assert apply_batch(deck, out, edits)["replacements"] == 0
    assert grid(pptx.Presentation(str(out))) == grid(pptx.Presentation(str(deck)))


def test_slides_are_processed_in_part_name_order(tmp_path):
    """slide10.xml sorts before slide2.xml: its failure is the one reported."""
    slides = [slide_xml(text_box(2, f"Box {i}", f"slide {i}") + table(1, 1, shape_id=3)) for i in range(10)]
    deck = write_package(tmp_path / "deck.pptx", deck_parts(slides))
    failing = [op("delete_table_row", slide_index=index, table_index=0, row_index=0) for index in (1, 9)]
    with pytest.raises(RuntimeError) as raised:
        apply_batch(deck, tmp_path / "out.pptx", failing)
    assert str(raised.value) == "invalid input: edit 1 (delete_table_row): cannot delete the only row of a table"
    out = tmp_path / "fine.pptx"
    edits = [op("set_shape_text", slide_index=i, shape_index=0, replacement=f"new {i}") for i in (1, 0, 9)]
    assert apply_batch(deck, out, edits)["replacements"] == 3
    texts = [s.shapes[0].text_frame.text for s in pptx.Presentation(str(out)).slides]
    assert texts == ["new 0", "new 1"] + [f"slide {i}" for i in range(2, 9)] + ["new 9"]


def test_a_deck_with_a_macro_project_says_so(tmp_path):
    parts = deck_parts([slide_xml(text_box(2, "T", "Hello"))])
    parts["ppt/vbaProject.bin"] = b"\xd0\xcf\x11\xe0"
    deck = write_package(tmp_path / "deck.pptm", parts)
    result = apply_batch(deck, tmp_path / "out.pptm", [op("set_shape_text", slide_index=0, shape_index=0,
                                                          replacement="x")])
    assert (result["has_vba"], result["part_count"]) == (True, len(parts))
    plain = apply_batch(write_deck(tmp_path / "plain.pptx"), tmp_path / "plain-out.pptx", [])
    assert plain["has_vba"] is False


BOLD = {"type": "set_text_run_bold", "slide_index": 0, "run_index": 1}
SPACED = {"type": "set_paragraph_properties", "slide_index": 0, "shape_index": 1, "paragraph_index": 0,
          "set_alignment": False, "set_level": False, "level": 0}


# (label, edit, an edit written out in full that must give the same package)
SAME_EDITS = [
    ("null for a left-out option", BOLD, {**BOLD, "bold": None}),
    ("members no operation knows", {**BOLD, "bold": True, "comment": "why", "shape_index": 4}, {**BOLD, "bold": True}),
    ("an integer multiple", {**SPACED, "spacing": {"line_spacing": {"kind": "multiple", "value": 2}}},
     {**SPACED, "spacing": {"line_spacing": {"kind": "multiple", "value": 2.0}}}),
    ("spacing left out", SPACED, {**SPACED, "spacing": {"line_spacing": None, "space_before": None,
                                                        "space_after": None}}),
    ("a colour flag left out", formatting(bold=True, run_index=0),
     {**formatting(bold=True, run_index=0), "set_color": False, "color": "FF0000"}),
    ("text frame properties left out", {"type": "set_text_frame_properties", "slide_index": 0, "shape_index": 1},
     {"type": "set_text_frame_properties", "slide_index": 0, "shape_index": 1, "properties": {
         "margins": {}, "set_word_wrap": False, "word_wrap": "none", "set_vertical_anchor": False,
         "set_auto_size": False}}),
]


@pytest.mark.parametrize("short, full", [case[1:] for case in SAME_EDITS], ids=[case[0] for case in SAME_EDITS])
def test_short_forms_mean_the_same_edit(tmp_path, short, full):
    deck = edit_deck(tmp_path / "deck.pptx")
    results = [apply_batch(deck, tmp_path / f"{name}.pptx", [edit]) for name, edit in (("short", short),
                                                                                     ("full", full))]
    assert results[0]["replacements"] == results[1]["replacements"]
    with zipfile.ZipFile(tmp_path / "short.pptx") as short_out, zipfile.ZipFile(tmp_path / "full.pptx") as full_out:
        assert short_out.read(TEXT) == full_out.read(TEXT)


def test_an_empty_text_frame_patch_leaves_the_slide_as_it_was(tmp_path):
    deck = edit_deck(tmp_path / "deck.pptx")
    out = tmp_path / "out.pptx"
    edit = {"type": "set_text_frame_properties", "slide_index": 0, "shape_index": 1}
    assert apply_batch(deck, out, [edit])["replacements"] == 0
    with zipfile.ZipFile(deck) as before, zipfile.ZipFile(out) as after:
        assert after.read(TEXT) == before.read(TEXT)
