"""Edit batches that are refused: JSON the decoder rejects (each message form,
with the line and byte column of the offending token), nesting and EMU values
out of range, text XML cannot hold, and operations that fail while the deck
is edited. A refused batch writes nothing."""

import pytest

import zandrel_native as zn
from edit_batch_checks import OPERATION_NAMES, apply_batch, edit_deck
from fixtures import deck_parts, slide_xml, text_box, write_package

EXPECTED_OPERATIONS = ", ".join(f"`{name}`" for name in OPERATION_NAMES)
MAX_COORDINATE = 27273042316900
MIN_COORDINATE = -27273042329600


def position(text, anchor):
    """' at line L column C' for the last byte of the last `anchor` in `text`
    (lines and columns from 1, columns in bytes)."""
    data, token = text.encode(), anchor.encode()
    offset = data.rindex(token) + len(token) - 1
    line = data.count(b"\n", 0, offset) + 1
    column = offset - (data.rfind(b"\n", 0, offset) + 1) + 1
    return f" at line {line} column {column}"


def refusal(tmp_path, text):
    """The message of a batch that must fail before the deck is opened."""
    out = tmp_path / "out.pptx"
    with pytest.raises(RuntimeError) as raised:
        zn.apply_edit_batch_json(str(tmp_path / "missing.pptx"), str(out), text)
    assert not out.exists()
    return str(raised.value)


SHAPE_TEXT = '"type": "set_shape_text", "slide_index": 0, "shape_index": 0, "replacement": "x"'

# (label, batch text, the token whose last byte is reported, message before the position)
DECODER_MESSAGES = [
    ("missing field", '[{"type": "delete_shape", "shape_index": 0}]', "}", "missing field `slide_index`"),
    ("missing tag", f'[{{{SHAPE_TEXT}}}, {{"slide_index": 0}}]', "}", "missing field `type`"),
    ("missing in a nested record",
     '[{"type": "set_paragraph_properties", "slide_index": 0, "shape_index": 0, "paragraph_index": 0,\n'
     ' "set_alignment": false, "set_level": false, "level": 0, "spacing": {"line_spacing": {"kind": "emu"}}}]',
     '{"kind": "emu"}', "missing field `value`"),
    ("unknown variant", f'[{{{SHAPE_TEXT}}},\n  {{"slide_index": 0, "type": "set_slide_text"}}]',
     '"set_slide_text"', f"unknown variant `set_slide_text`, expected one of {EXPECTED_OPERATIONS}"),
    ("unknown spacing kind",
     '[{"type": "set_paragraph_properties", "slide_index": 0, "shape_index": 0, "paragraph_index": 0,\n'
     ' "set_alignment": false, "set_level": false, "level": 0, "spacing": {"space_after": {"kind": "half"}}}]',
     '"half"', "unknown variant `half`, expected one of `clear`, `emu`, `multiple`"),
    ("duplicate field", '[{"type": "delete_shape", "slide_index": 0, "slide_index": 1, "shape_index": 0}]',
     '"slide_index"', "duplicate field `slide_index`"),
    ("invalid type", '[{"type": "delete_shape", "slide_index": "a", "shape_index": 0}]', '"a"',
     'invalid type: string "a", expected u64'),
    ("invalid value", '[{"type": "delete_shape", "slide_index": -1, "shape_index": 0}]', "-1",
     "invalid value: integer `-1`, expected u64"),
    # columns count bytes: the two-byte letters before the value move it on
    ("columns in bytes", f'[{{{SHAPE_TEXT}}},\n {{"comment": "\u00fc\u00f1\u00ef", "type": "delete_shape",\n'
                         ' "note": "\u00e9\u00e8", "slide_index": 0, "shape_index": -7}]',
     "-7", "invalid value: integer `-7`, expected u64"),
    ("recursion limit", "[" * 129 + "]" * 129, "[" * 129, "recursion limit exceeded"),
    # objects count as well; the ignored member is still read
    ("recursion limit in an ignored member", '[{"type": "delete_shape", "x": ' + '{"a": ' * 127 + "1" + "}" * 128
     + "]", "{", "recursion limit exceeded"),
    ("nesting at the limit", '[{"x": ' + '{"a": ' * 126 + "1" + "}" * 127 + "]", "}", "missing field `type`"),
]


@pytest.mark.parametrize("text, anchor, message", [case[1:] for case in DECODER_MESSAGES],
                         ids=[case[0] for case in DECODER_MESSAGES])
def test_decoder_messages_say_what_and_where(tmp_path, text, anchor, message):
    assert refusal(tmp_path, text) == f"{message}{position(text, anchor)}"


def test_deep_nesting_is_refused_at_the_limit_however_deep_it_goes(tmp_path):
    text = "[" * 200_000 + "]" * 200_000
    assert refusal(tmp_path, text) == "recursion limit exceeded at line 1 column 129"


@pytest.mark.parametrize("text", ['{"type": "delete_shape"}', '[{"type": "delete_shape", "slide_index": 0,]',
                                  "[", "", '[{"type": "set_shape_text", "slide_index": 0, "shape_index": 0, '
                                           '"replacement": null}]',
                                  '[{"type": "set_paragraph_properties", "slide_index": 0, "shape_index": 0, '
                                  '"paragraph_index": 0, "set_alignment": false, "set_level": false}]'],
                         ids=["object at the top", "trailing comma", "cut short", "empty", "null for required text",
                              "level left out"])
def test_other_malformed_batches_are_refused_with_a_position(tmp_path, text):
    assert " at line 1 column " in refusal(tmp_path, text)


# EMU fields of the geometry operations: the schema's coordinate range for
# offsets, its extent range for sizes
EMU_LIMITS = [("x_emu", MIN_COORDINATE, MAX_COORDINATE, "an EMU offset"),
              ("y_emu", MIN_COORDINATE, MAX_COORDINATE, "an EMU offset"),
              ("cx_emu", 0, MAX_COORDINATE, "an EMU extent"), ("cy_emu", 0, MAX_COORDINATE, "an EMU extent")]
GEOMETRY = {"set_shape_geometry": {"shape_index": 0},
            "set_group_shape_child_geometry": {"group_index": 0, "child_index": 0}}


def geometry_text(kind, name, value):
    fields = {"x_emu": 1, "y_emu": 2, "cx_emu": 3, "cy_emu": 4, name: value}
    members = ", ".join(f'"{key}": {number}' for key, number in {**GEOMETRY[kind], **fields}.items())
    return f'[{{"type": "{kind}", "slide_index": 0, {members}}}]'


@pytest.mark.parametrize("kind", GEOMETRY)
@pytest.mark.parametrize("name, low, high, description", EMU_LIMITS)
def test_emu_values_outside_the_schema_range_are_refused(tmp_path, kind, name, low, high, description):
    for value in (low - 1, high + 1, 2**63 - 1, -2**63):
        text = geometry_text(kind, name, value)
        assert refusal(tmp_path, text) == (f"invalid value: integer `{value}`, expected {description}"
                                           f"{position(text, str(value))}")


@pytest.mark.parametrize("name, low, high", [limits[:3] for limits in EMU_LIMITS])
def test_emu_values_at_the_schema_limits_are_written(tmp_path, name, low, high):
    deck = edit_deck(tmp_path / "deck.pptx")
    for value in (low, high):
        fields = {"x_emu": 1, "y_emu": 2, "cx_emu": 3, "cy_emu": 4, name: value}
        result = apply_batch(deck, tmp_path / "out.pptx", [{"type": "set_shape_geometry", "slide_index": 0,
                                                            "shape_index": 0, **fields}])
        assert result["replacements"] == 1


NEGATIVE_INDICES = [
    ("slide_indices", '[{"type": "reorder_slides", "slide_indices": [0, -1]}]', "-1"),
    ("row_index", '[{"type": "insert_table_row", "slide_index": 2, "table_index": 0, "row_index": -3}]', "-3"),
    ("child_shape_id",
     '[{"type": "delete_group_shape_child", "slide_index": 1, "group_shape_id": 10, "child_shape_id": -12}]', "-12"),
    ("level", '[{"type": "set_paragraph_properties", "slide_index": 0, "shape_index": 0, "paragraph_index": 0, '
              '"set_alignment": false, "set_level": true, "level": -2}]', "-2"),
    ("run_slot", '[{"type": "insert_paragraph_line_break", "slide_index": 0, "shape_index": 0, '
                 '"paragraph_index": 0, "run_slot": -1}]', "-1"),
]


@pytest.mark.parametrize("text, value", [case[1:] for case in NEGATIVE_INDICES], ids=[c[0] for c in NEGATIVE_INDICES])
def test_negative_indices_are_refused(tmp_path, text, value):
    assert refusal(tmp_path, text) == f"invalid value: integer `{value}`, expected u64{position(text, value)}"


# ------------------------------------------------------------ failing edits

def valid_edits():
    """Seventeen edits that succeed on `edit_deck`, over all four slides."""
    edits = []
    for i in range(4):
        edits += [{"type": "set_text_run_bold", "slide_index": 0, "run_index": i, "bold": True},
                  {"type": "set_shape_geometry", "slide_index": 1, "shape_index": i, "x_emu": i, "y_emu": 0,
                   "cx_emu": 1, "cy_emu": 1},
                  {"type": "replace_table_cell_text", "slide_index": 2, "table_index": 0, "row_index": i % 3,
                   "col_index": 0, "replacement": f"cell {i}"},
                  {"type": "append_paragraph_text", "slide_index": 3, "shape_index": 0, "text": f"line {i}"}]
    return edits + [{"type": "delete_shape", "slide_index": 3, "shape_index": 0}]


TABLE = {"slide_index": 2, "table_index": 0}
FAILING_EDITS = [
    ({"type": "set_shape_text", "slide_index": 4, "shape_index": 0, "replacement": "x"},
     "invalid input: edit 17 (set_shape_text): slide index 4 was not found"),
    ({"type": "insert_paragraph_line_break", "slide_index": 0, "shape_index": 1, "paragraph_index": 1,
      "run_slot": 2}, "invalid input: edit 17 (insert_paragraph_line_break): run slot out of range"),
    ({"type": "insert_table_row", **TABLE, "row_index": 4},
     "invalid input: edit 17 (insert_table_row): table row index 4 out of range (table has 3 rows)"),
    ({"type": "delete_table_column", "slide_index": 2, "table_index": 1, "col_index": 0},
     "invalid input: edit 17 (delete_table_column): table index 1 was not found"),
    ({"type": "set_table_cell_merge", **TABLE, "row_min": 0, "row_max": 0, "col_min": 0, "col_max": 1,
      "kind": "join"}, "invalid input: edit 17 (set_table_cell_merge): unknown table cell merge edit: join"),
    ({"type": "set_table_cell_merge", **TABLE, "row_min": 2, "row_max": 1, "col_min": 0, "col_max": 0,
      "kind": "merge"},
     "invalid input: edit 17 (set_table_cell_merge): table merge range is invalid: last row 1 is before first row 2"),
    ({"type": "set_table_style_flags", **TABLE, "flags": {"bandRow": True, "header": True}},
     "invalid input: edit 17 (set_table_style_flags): unsupported table style flag: header"),
    # refused before the slide is read, though there is no shape 9
    ({"type": "set_text_frame_properties", "slide_index": 0, "shape_index": 9, "properties": {"margins": {
        "left": 1}}},
     "invalid input: edit 17 (set_text_frame_properties): unsupported text frame margin attribute: left"),
    ({"type": "set_text_frame_properties", "slide_index": 0, "shape_index": 0, "properties": {
        "set_word_wrap": True, "word_wrap": "Square"}},
     "invalid input: edit 17 (set_text_frame_properties): unsupported text frame word wrap value: Square"),
    ({"type": "set_text_frame_properties", "slide_index": 0, "shape_index": 0, "properties": {
        "set_vertical_anchor": True, "vertical_anchor": "middle"}},
     "invalid input: edit 17 (set_text_frame_properties): unsupported text frame vertical anchor value: middle"),
    ({"type": "set_text_frame_properties", "slide_index": 0, "shape_index": 0, "properties": {
        "set_auto_size": True, "auto_size": "shrink"}},
     "invalid input: edit 17 (set_text_frame_properties): unsupported text frame auto-size value: shrink"),
    ({"type": "reorder_slides", "slide_indices": [1, 0]},
     "invalid input: edit 17 (reorder_slides): slide order has 2 entries for 4 slides"),
    ({"type": "reorder_slides", "slide_indices": [0, 1, 2, 4]},
     "invalid input: edit 17 (reorder_slides): slide order index 4 was not found"),
    ({"type": "delete_shape", "slide_index": 3, "shape_index": 0},
     "invalid input: edit 17 (delete_shape): shape index 0 is deleted more than once"),
    ({"type": "delete_shape", "slide_index": 0, "shape_index": 3},
     "invalid input: edit 17 (delete_shape): shape index 3 was not found"),
    ({"type": "delete_group_shape_child", "slide_index": 1, "group_shape_id": 11, "child_shape_id": 12},
     "invalid input: edit 17 (delete_group_shape_child): group shape id 11 was not found"),
    ({"type": "delete_group_shape_child", "slide_index": 1, "group_shape_id": 10, "child_shape_id": 4},
     "invalid input: edit 17 (delete_group_shape_child): group child shape id 4 was not found in group 10"),
]


@pytest.mark.parametrize("failing, message", FAILING_EDITS, ids=[f"{e['type']}-{i}" for i, (e, _) in
                                                                  enumerate(FAILING_EDITS)])
def test_one_failing_edit_fails_the_batch_and_is_named(tmp_path, failing, message):
    deck = edit_deck(tmp_path / "deck.pptx")
    edits = valid_edits()
    assert apply_batch(deck, tmp_path / "valid.pptx", edits)["edits"] == 17
    out = tmp_path / "out" / "edited.pptx"
    with pytest.raises(RuntimeError) as raised:
        apply_batch(deck, out, edits + [failing])
    assert str(raised.value) == message
    assert not out.exists()


def test_a_second_reorder_is_named(tmp_path):
    deck = edit_deck(tmp_path / "deck.pptx")
    reorder = {"type": "reorder_slides", "slide_indices": [0, 1, 2, 3]}
    with pytest.raises(RuntimeError) as raised:
        apply_batch(deck, tmp_path / "out.pptx", [reorder] + valid_edits()[:3] + [reorder])
    assert str(raised.value) == ("invalid input: edit 4 (reorder_slides): "
                                 "edit batch contains more than one slide reorder")


def test_a_failure_leaves_an_existing_output_alone(tmp_path):
    parts = deck_parts([slide_xml(text_box(2, "T", "one")), slide_xml(text_box(2, "T", "two"))])
    parts["ppt/slides/slide2.xml"] = parts["ppt/slides/slide2.xml"].replace("</a:t>", "</a:r>", 1)
    deck = write_package(tmp_path / "deck.pptx", parts)
    out = tmp_path / "out.pptx"
    out.write_bytes(b"previous output")
    edits = [{"type": "set_shape_text", "slide_index": 0, "shape_index": 0, "replacement": "x"},
             {"type": "set_shape_text", "slide_index": 1, "shape_index": 0, "replacement": "y"}]
    with pytest.raises(RuntimeError) as raised:
        apply_batch(deck, out, edits)
    assert str(raised.value).startswith("xml error: edit 1 (set_shape_text): "), str(raised.value)
    assert out.read_bytes() == b"previous output"
    assert sorted(p.name for p in tmp_path.iterdir()) == ["deck.pptx", "out.pptx"]


# ------------------------------------------------------ text XML cannot hold

PATCH_FLAGS = {"set_bold": False, "set_italic": False, "set_underline": False, "set_size": False}
PARAGRAPH = {"slide_index": 0, "shape_index": 1, "paragraph_index": 0}
CALLER_TEXTS = [
    ("set_shape_text", {"slide_index": 0, "shape_index": 0}, "replacement"),
    ("set_group_shape_child_text", {"slide_index": 1, "group_index": 0, "child_index": 0}, "replacement"),
    ("set_group_shape_child_paragraph_text", {"slide_index": 1, "group_index": 0, "child_index": 0,
                                              "paragraph_index": 0}, "replacement"),
    ("set_group_shape_child_run_text", {"slide_index": 1, "group_index": 0, "child_index": 0, "paragraph_index": 0,
                                        "run_index": 0}, "replacement"),
    ("set_paragraph_text", PARAGRAPH, "replacement"),
    ("replace_text_run", {"slide_index": 0, "run_index": 0}, "replacement"),
    ("replace_table_cell_text", {**TABLE, "row_index": 0, "col_index": 0}, "replacement"),
    ("append_paragraph_text", {"slide_index": 0, "shape_index": 0}, "text"),
    ("append_text_run", PARAGRAPH, "text"),
    ("set_text_run_font_name", {"slide_index": 0, "run_index": 0}, "name"),
    ("set_text_run_formatting", {"slide_index": 0, "run_index": 0, **PATCH_FLAGS, "set_name": True}, "name"),
    ("set_text_run_formatting", {"slide_index": 0, "run_index": 0, **PATCH_FLAGS, "set_name": False,
                                 "set_color": True}, "color"),
    ("set_paragraph_properties", {**PARAGRAPH, "set_alignment": True, "set_level": False, "level": 0}, "alignment"),
    ("set_paragraph_font_properties", {**PARAGRAPH, **PATCH_FLAGS, "set_name": True}, "name"),
    ("set_paragraph_font_properties", {**PARAGRAPH, **PATCH_FLAGS, "set_name": False, "set_color": True}, "color"),
    ("set_paragraph_font_properties", {**PARAGRAPH, **PATCH_FLAGS, "set_name": False, "set_fill_type": True},
     "fill_type"),
    ("set_paragraph_font_properties", {**PARAGRAPH, **PATCH_FLAGS, "set_name": False, "set_language": True},
     "language_id"),
    ("set_table_cell_merge", {**TABLE, "row_min": 0, "row_max": 0, "col_min": 0, "col_max": 1, "kind": "merge"},
     "paragraphs"),
]


@pytest.mark.parametrize("character", ["\x01", "\x1f", "\ufffe"])
@pytest.mark.parametrize("kind, fields, text_field", CALLER_TEXTS,
                         ids=[f"{kind}-{field}" for kind, _, field in CALLER_TEXTS])
def test_caller_text_xml_cannot_hold_is_refused(tmp_path, kind, fields, text_field, character):
    deck = edit_deck(tmp_path / "deck.pptx")

    def edit(text):
        return {"type": kind, **fields, text_field: ["fine", text] if text_field == "paragraphs" else text}

    apply_batch(deck, tmp_path / "good.pptx", [edit("ok")])  # the same edit is fine without the character
    out = tmp_path / "out.pptx"
    with pytest.raises(RuntimeError) as raised:
        apply_batch(deck, out, [{"type": "delete_shape", "slide_index": 3, "shape_index": 0}, edit(f"a{character}b")])
    assert str(raised.value) == (f"invalid input: edit 1 ({kind}): text contains a character that XML does not "
                                 f"allow: U+{ord(character):04X}")
    assert not out.exists()


@pytest.mark.parametrize("allowed", ["\t", "\n", "\r", "\u00e9", "\U0001f600"])
def test_characters_xml_allows_pass(tmp_path, allowed):
    deck = edit_deck(tmp_path / "deck.pptx")
    out = tmp_path / "out.pptx"
    result = apply_batch(deck, out, [{"type": "replace_text_run", "slide_index": 0, "run_index": 0,
                                      "replacement": f"a{allowed}b"}])
    assert result["replacements"] == 1
