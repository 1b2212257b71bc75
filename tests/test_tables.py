"""Tables: adding one (empty or with cell texts) and replacing one cell's
text, on small decks and on every corpus deck with tables. python-pptx reads
each new table's size and every cell text back, and each replaced cell's
text; untouched entries keep their bytes (adding) or their content
(replacing); no output adds a validator problem its input did not have."""

import json
import zipfile

import pptx
import pytest
from pptx.enum.shapes import MSO_SHAPE_TYPE

import zandrel_native as zn
from conftest import VALIDATOR, assert_adds_no_problem
from fixtures import slide_xml, table_frame, text_box, write_deck
from media_checks import assert_entries_kept
from test_shape_corpus import corpus_sample, python_pptx_reads

SLIDE1 = "ppt/slides/slide1.xml"
TEXTS = [[0, 0, "Name"], [0, 2, "a < b & c"], [2, 1, "two\nlines"], [0, 0, "not the first"]]
EXPECTED = {(0, 0): "Name", (0, 2): "a < b & c", (2, 1): "two\nlines"}


def table_deck(path):
    """A slide with a text box (id 2) and a one-cell table (id 5) whose only
    paragraph is `<a:p/>`."""
    return write_deck(path, [slide_xml(text_box(2, "Title", "Hello") + table_frame(5, 0, 0, 100, 100))])


def tables(slide):
    """The slide's tables in document order, those in groups included."""
    def walk(shapes):
        for shape in shapes:
            if shape.shape_type == MSO_SHAPE_TYPE.GROUP:
                yield from walk(shape.shapes)
            elif getattr(shape, "has_table", False) and shape.has_table:
                yield shape
    return list(walk(slide.shapes))


def add_table(deck, out, slide_index=0, rows=3, cols=4, box=(10, 20, 1000, 301), texts=TEXTS):
    x, y, cx, cy = box
    if texts is None:
        return json.loads(zn.add_slide_table_json(str(deck), str(out), slide_index, rows, cols, x, y, cx, cy))
    return json.loads(zn.add_slide_table_with_cell_texts_json(str(deck), str(out), slide_index, rows, cols,
                                                              x, y, cx, cy, json.dumps(texts)))


def check_new_table(out, slide_index, result, rows, cols, expected):
    frame = tables(pptx.Presentation(str(out)).slides[slide_index])[result["table_index"]]
    assert frame.shape_id == result["shape_id"] and frame.name == f"Table {result['shape_id']}"
    table = frame.table
    assert (len(table.rows), len(table.columns)) == (rows, cols)
    for r in range(rows):
        for c in range(cols):
            assert table.cell(r, c).text == expected.get((r, c), ""), (r, c)


@pytest.mark.parametrize("texts", [TEXTS, None], ids=["with cell texts", "empty"])
def test_a_new_table_is_read_back_cell_by_cell(tmp_path, texts):
    deck = table_deck(tmp_path / "deck.pptx")
    out = tmp_path / "out" / "new.pptx"
    result = add_table(deck, out, texts=texts)
    assert list(result) == ["path", "slide_index", "slide_part", "table_index", "shape_id", "rows", "cols",
                            "part_count", "has_vba"]
    assert result["path"] == str(out) and result["slide_part"] == SLIDE1
    assert (result["table_index"], result["shape_id"], result["rows"], result["cols"]) == (1, 6, 3, 4)
    assert result["has_vba"] is False
    with zipfile.ZipFile(out) as archive:
        assert result["part_count"] == len(archive.namelist())
    check_new_table(out, 0, result, 3, 4, EXPECTED if texts else {})
    frame = tables(pptx.Presentation(str(out)).slides[0])[1]
    assert (frame.left, frame.top, frame.width, frame.height) == (10, 20, 1000, 301)
    assert [column.width for column in frame.table.columns] == [250] * 4
    assert [row.height for row in frame.table.rows] == [100] * 3
    assert_entries_kept(deck, out, {SLIDE1}, [])
    if VALIDATOR.exists():
        assert_adds_no_problem(deck, [out])


def test_replacing_cells_shows_in_python_pptx(tmp_path):
    deck = table_deck(tmp_path / "deck.pptx")
    filled = tmp_path / "filled.pptx"
    add_table(deck, filled, rows=2, cols=2, texts=[[0, 1, "old"]])
    steps = [(0, 0, 0, "was an <a:p/>"), (1, 0, 1, "new & improved"), (1, 1, 0, "third")]
    current = filled
    for step, (table_index, row, col, text) in enumerate(steps):
        out = tmp_path / f"step{step}.pptx"
        result = json.loads(zn.replace_table_cell_text_json(str(current), str(out), 0, table_index, row, col, text))
        assert list(result) == ["path", "slide_index", "table_index", "row_index", "col_index", "replacements",
                                "part_count", "has_vba"]
        assert (result["table_index"], result["row_index"], result["col_index"]) == (table_index, row, col)
        assert result["replacements"] == 1
        cell = tables(pptx.Presentation(str(out)).slides[0])[table_index].table.cell(row, col)
        assert cell.text == text
        assert_entries_kept(current, out, {SLIDE1}, [], raw=False)
        current = out
    if VALIDATOR.exists():
        assert_adds_no_problem(deck, [current])


@pytest.mark.parametrize("slide_index, table_index, row, col", [
    (99, 0, 0, 0), (0, 1, 0, 0), (0, 0, 1, 0), (0, 0, 0, 1)])
def test_a_cell_that_is_not_there_replaces_nothing(tmp_path, slide_index, table_index, row, col):
    deck = table_deck(tmp_path / "deck.pptx")
    out = tmp_path / "out.pptx"
    result = json.loads(zn.replace_table_cell_text_json(str(deck), str(out), slide_index, table_index, row, col, "x"))
    assert result["replacements"] == 0
    assert_entries_kept(deck, out, set(), [], raw=False)


@pytest.mark.parametrize("call, message", [
    (lambda d, o: add_table(d, o, rows=0), "invalid input: table rows and columns must be greater than zero"),
    (lambda d, o: add_table(d, o, cols=0), "invalid input: table rows and columns must be greater than zero"),
    (lambda d, o: add_table(d, o, rows=3, texts=[[3, 0, "x"]]), "invalid input: table cell 3,0 is outside 3x4 table"),
    (lambda d, o: add_table(d, o, rows=2**40, cols=2**40), f"invalid input: table of {2**40}x{2**40} cells is too large"),
    (lambda d, o: add_table(d, o, texts=[[0, 0, "bell\x07"]]),
     "invalid input: text contains a character that XML does not allow: U+0007"),
    (lambda d, o: add_table(d, o, box=(2**62, 0, 10, 10)),
     f"invalid input: x_emu {2**62} is outside the range -27273042316900 to 27273042316900"),
    (lambda d, o: zn.replace_table_cell_text_json(str(d), str(o), 0, 0, 0, 0, "\x0c"),
     "invalid input: text contains a character that XML does not allow: U+000C"),
])
def test_bad_values_are_refused_before_any_file_is_touched(tmp_path, call, message):
    missing = tmp_path / "missing.pptx"  # not even opened
    out = tmp_path / "out" / "new.pptx"
    with pytest.raises(RuntimeError) as raised:
        call(missing, out)
    assert str(raised.value) == message
    assert not out.parent.exists()


def test_cell_texts_must_be_three_element_arrays(tmp_path):
    with pytest.raises(RuntimeError, match="three-element array"):
        add_table(tmp_path / "missing.pptx", tmp_path / "out" / "new.pptx", texts=[[0, 0]])
    assert not (tmp_path / "out").exists()


def test_adding_to_a_slide_that_is_not_there_fails(tmp_path):
    deck = table_deck(tmp_path / "deck.pptx")
    with pytest.raises(RuntimeError, match="^invalid input: slide index 1 was not found$"):
        add_table(deck, tmp_path / "out.pptx", slide_index=1)
    assert not (tmp_path / "out.pptx").exists()


def test_negative_positions_overflow(tmp_path):
    with pytest.raises(OverflowError):
        zn.add_slide_table_json(str(tmp_path / "d.pptx"), str(tmp_path / "o.pptx"), 0, 1, 1, -1, 0, 10, 10)


# ------------------------------------------------------------------ corpus

def with_tables(rows):
    return [row for row in rows if "table" in row["features"].split(",")]


NEW = "Zandrel cell & <text>"
GRID = [[EXPECTED.get((r, c), "") for c in range(4)] for r in range(3)]


def summary_tables(deck, slide_index):
    return json.loads(zn.summarize_slide_at_index_json(str(deck), slide_index))["tables"]


def first_table_slide(deck):
    """(slide index, tables) of the first slide with tables, as the summary
    lists them."""
    for index in range(len(json.loads(zn.summarize_presentation_json(str(deck)))["slides"])):
        found = summary_tables(deck, index)
        if found:
            return index, found
    return None, []


def assert_replaced(text):
    """The new text first, then only the emptied paragraphs and breaks."""
    assert text.startswith(NEW) and set(text[len(NEW):]) <= {"\n", "\v"}, text


@pytest.mark.parametrize("deck", corpus_sample(with_tables))
def test_tables_on_real_decks(deck, tmp_path):
    reads = python_pptx_reads(deck)
    slide_index, before = first_table_slide(deck)
    assert before, "the manifest lists a table the summary does not find"
    if reads:
        assert len(tables(pptx.Presentation(str(deck)).slides[slide_index])) == len(before)

    added = tmp_path / "added.pptx"
    result = add_table(deck, added, slide_index=slide_index)
    assert result["table_index"] == len(before)
    assert summary_tables(added, slide_index) == before + [{"rows": GRID, "row_count": 3, "col_count": 4}]
    if reads:
        check_new_table(added, slide_index, result, 3, 4, EXPECTED)
    part = result["slide_part"]
    assert_entries_kept(deck, added, {part}, [])

    # the last cell of the deck's own first table's last row: the text goes
    # into its first paragraph, every other text of the cell is emptied
    row = before[0]["row_count"] - 1
    col = len(before[0]["rows"][row]) - 1
    replaced = tmp_path / "replaced.pptx"
    result = json.loads(zn.replace_table_cell_text_json(str(deck), str(replaced), slide_index, 0, row, col, NEW))
    assert result["replacements"] == 1
    after = summary_tables(replaced, slide_index)
    assert_replaced(after[0]["rows"][row][col])
    after[0]["rows"][row][col] = before[0]["rows"][row][col]
    assert after == before
    if reads:
        assert_replaced(tables(pptx.Presentation(str(replaced)).slides[slide_index])[0].table.cell(row, col).text)
    assert_entries_kept(deck, replaced, {part}, [], raw=False)
    if VALIDATOR.exists():
        assert_adds_no_problem(deck, [added, replaced])
