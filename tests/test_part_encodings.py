"""Parts written as UTF-16 (with a byte-order mark) read like UTF-8 ones, are
written back as UTF-8 only when rewritten, and an OLE compound file (an
encrypted package or a legacy .ppt) is named as such by every entry point."""

import json
import zipfile

import pptx
import pytest
from pptx.enum.shapes import PP_PLACEHOLDER

import zandrel_native as zn
from fixtures import DECL, GROUP_PROPS, ROOT_NS, deck_parts, slide_xml, text_box, write_package

UTF16_DECL = '<?xml version="1.0" encoding="UTF-16" standalone="yes"?>\n'
BYTE_ORDERS = ["utf-16-le", "utf-16-be"]
NOT_UTF16 = "io error: stream did not contain valid UTF-16"
OLE_ERROR = "zip error: not a ZIP package: this looks like an encrypted or legacy binary (OLE) document"
LAYOUT = "ppt/slideLayouts/slideLayout1.xml"
MASTER = "ppt/slideMasters/slideMaster1.xml"
SLIDE = "ppt/slides/slide1.xml"
# outside the Basic Multilingual Plane too, so surrogate pairs are decoded
TEXT = "Grüße ☃ 𝄞"


def placeholder(shape_id, name, ph):
    return (
        f'<p:sp><p:nvSpPr><p:cNvPr id="{shape_id}" name="{name}"/><p:cNvSpPr/><p:nvPr>{ph}</p:nvPr>'
        '</p:nvSpPr><p:spPr/><p:txBody><a:bodyPr/><a:lstStyle/><a:p><a:r><a:t>Prompt</a:t></a:r></a:p>'
        '</p:txBody></p:sp>'
    )


def layout_xml():
    shapes = (placeholder(2, "Title 1", '<p:ph type="title"/>')
              + placeholder(3, "Content 2", '<p:ph idx="1"/>')
              + placeholder(4, "Footer 3", '<p:ph type="ftr" sz="quarter" idx="11"/>'))
    return (
        f'{DECL}<p:sldLayout {ROOT_NS} type="titleAndObj"><p:cSld name="Title and Content"><p:spTree>'
        f"{GROUP_PROPS}{shapes}</p:spTree></p:cSld><p:clrMapOvr><a:masterClrMapping/></p:clrMapOvr>"
        "</p:sldLayout>"
    )


def utf16(xml, byte_order, declaration=UTF16_DECL):
    """The part as a producer writes it in UTF-16: byte-order mark, then the text."""
    return ("\ufeff" + xml.replace(DECL, declaration)).encode(byte_order)


def utf16_deck(path, byte_order, names=(LAYOUT, MASTER, SLIDE)):
    parts = deck_parts([slide_xml(text_box(2, "TextBox 1", TEXT))])
    parts[LAYOUT] = layout_xml()
    for name in names:
        parts[name] = utf16(parts[name], byte_order)
    return write_package(path, parts)


def entry_bytes(path):
    with zipfile.ZipFile(path) as archive:
        return {info.filename: archive.read(info) for info in archive.infolist()}


@pytest.mark.parametrize("byte_order", BYTE_ORDERS)
def test_new_slide_takes_the_placeholders_of_a_utf16_layout(tmp_path, byte_order):
    deck = utf16_deck(tmp_path / "deck.pptx", byte_order)
    out = tmp_path / "out.pptx"
    result = json.loads(zn.add_blank_slide_with_layout_json(str(deck), str(out), 0))
    assert result["layout_target"] == "../slideLayouts/slideLayout1.xml"
    before, after = entry_bytes(deck), entry_bytes(out)
    rewritten = {"ppt/presentation.xml", "ppt/_rels/presentation.xml.rels", "[Content_Types].xml"}
    assert {n: d for n, d in after.items() if n in before and n not in rewritten} == {
        n: d for n, d in before.items() if n not in rewritten}
    assert after[result["slide_part"]].decode("utf-8").startswith('<?xml version="1.0" encoding="UTF-8"')
    slide = pptx.Presentation(str(out)).slides[1]
    assert [(p.placeholder_format.idx, p.placeholder_format.type) for p in slide.placeholders] == [
        (0, PP_PLACEHOLDER.TITLE), (1, PP_PLACEHOLDER.OBJECT)]


@pytest.mark.parametrize("byte_order", BYTE_ORDERS)
def test_summaries_read_a_utf16_slide(tmp_path, byte_order):
    deck = utf16_deck(tmp_path / "deck.pptx", byte_order)
    slide = json.loads(zn.summarize_slide_at_index_json(str(deck), 0))
    assert slide["texts"] == [TEXT]
    assert [(shape["name"], shape["text"]) for shape in slide["shapes"]] == [("TextBox 1", TEXT)]
    assert json.loads(zn.summarize_presentation_json(str(deck)))["slides"] == [slide]


@pytest.mark.parametrize("byte_order", BYTE_ORDERS)
@pytest.mark.parametrize("declaration, written", [
    (UTF16_DECL, '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'),
    ("<?xml version='1.0' encoding = 'utf-16'?>", "<?xml version='1.0' encoding = 'UTF-8'?>"),
    ('<?xml version="1.0"?>', '<?xml version="1.0"?>'),
    ("", ""),
])
def test_text_edit_writes_a_utf16_slide_back_as_utf8(tmp_path, byte_order, declaration, written):
    parts = deck_parts([slide_xml(text_box(2, "TextBox 1", TEXT))])
    for name in (LAYOUT, MASTER):
        parts[name] = utf16(parts[name], byte_order)
    parts[SLIDE] = utf16(parts[SLIDE], byte_order, declaration)
    deck = write_package(tmp_path / "deck.pptx", parts)
    out = tmp_path / "out.pptx"
    result = json.loads(zn.replace_slide_text_json(str(deck), str(out), "☃", "Schnee"))
    assert result["replacements"] == 1
    before, after = entry_bytes(deck), entry_bytes(out)
    slide = after[SLIDE].decode("utf-8")
    assert slide == parts[SLIDE][2:].decode(byte_order).replace(declaration, written).replace("☃", "Schnee")
    assert {name: data for name, data in after.items() if name != SLIDE} == {
        name: data for name, data in before.items() if name != SLIDE}
    assert [s.shapes[0].text_frame.text for s in pptx.Presentation(str(out)).slides] == ["Grüße Schnee 𝄞"]


# code units after the byte-order mark, little-endian
BROKEN_UTF16 = {
    "odd length": "<a/>".encode("utf-16-le") + b"<",
    "high surrogate at the end": "<a>".encode("utf-16-le") + b"\x3d\xd8",
    "high surrogate before a letter": "<a>".encode("utf-16-le") + b"\x3d\xd8" + "x</a>".encode("utf-16-le"),
    "low surrogate alone": "<a>".encode("utf-16-le") + b"\x1e\xdd" + "</a>".encode("utf-16-le"),
}


@pytest.mark.parametrize("units", BROKEN_UTF16.values(), ids=BROKEN_UTF16.keys())
def test_invalid_utf16_is_an_io_error(tmp_path, units):
    out = tmp_path / "out.pptx"
    for name, call in [
        (LAYOUT, lambda deck: zn.add_blank_slide_with_layout_json(deck, str(out), 0)),
        (SLIDE, lambda deck: zn.summarize_slide_at_index_json(deck, 0)),
        (SLIDE, lambda deck: zn.replace_slide_text_json(deck, str(out), "a", "b")),
        ("ppt/presentation.xml", lambda deck: zn.summarize_presentation_json(deck)),
    ]:
        parts = deck_parts([slide_xml(text_box(2, "TextBox 1", "a"))])
        parts[name] = b"\xff\xfe" + units
        deck = write_package(tmp_path / "deck.pptx", parts)
        with pytest.raises(RuntimeError) as error:
            call(str(deck))
        assert str(error.value) == NOT_UTF16, name
        assert not out.exists()


def test_utf8_byte_order_mark_still_reads(tmp_path):
    parts = deck_parts([slide_xml(text_box(2, "TextBox 1", TEXT))])
    parts[SLIDE] = b"\xef\xbb\xbf" + parts[SLIDE].encode("utf-8")
    deck = write_package(tmp_path / "deck.pptx", parts)
    assert json.loads(zn.summarize_slide_at_index_json(str(deck), 0))["texts"] == [TEXT]
    out = tmp_path / "out.pptx"
    zn.replace_slide_text_json(str(deck), str(out), "☃", "Schnee")
    assert entry_bytes(out)[SLIDE] == parts[SLIDE].replace("☃".encode(), b"Schnee")


OPENING_CALLS = {
    "inspect": lambda d, o: zn.inspect_package_json(d),
    "roundtrip": lambda d, o: zn.roundtrip_package_json(d, o),
    "summarize presentation": lambda d, o: zn.summarize_presentation_json(d),
    "summarize slide": lambda d, o: zn.summarize_slide_at_index_json(d, 0),
    "add slide": lambda d, o: zn.add_blank_slide_json(d, o),
    "add slide with layout": lambda d, o: zn.add_blank_slide_with_layout_json(d, o, 0),
    "duplicate": lambda d, o: zn.duplicate_slide_json(d, o, SLIDE),
    "delete": lambda d, o: zn.delete_slide_json(d, o, SLIDE),
    "replace text": lambda d, o: zn.replace_slide_text_json(d, o, "a", "b"),
    "set shape text": lambda d, o: zn.set_slide_shape_text_at_index_json(d, o, 0, 0, "b"),
}


@pytest.mark.parametrize("call", OPENING_CALLS.values(), ids=OPENING_CALLS.keys())
def test_ole_compound_file_is_named_by_every_entry_point(tmp_path, call):
    deck = tmp_path / "protected.pptx"
    # sectors of junk after the signature may hold what looks like an end
    # record; one whose directory lies outside the file must not hide what it is
    lying_end_record = b"PK\x05\x06" + b"\0" * 8 + b"\xff" * 4 + b"\0" * 6
    deck.write_bytes(b"\xd0\xcf\x11\xe0\xa1\xb1\x1a\xe1" + bytes(range(256)) * 8 + lying_end_record)
    with pytest.raises(RuntimeError) as error:
        call(str(deck), str(tmp_path / "out.pptx"))
    assert str(error.value) == OLE_ERROR
