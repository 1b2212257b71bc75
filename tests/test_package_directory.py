"""Every entry of a package read once: overlapping entries, wrapped entry
counts, names that clash and names that are not UTF-8, through the module."""

import json
import os
import warnings
import zipfile

import pytest

import zandrel_native as zn
from fixtures import (deck_parts, drop_zip64_end_records, point_entry_at, replace_name_bytes, slide_xml,
                      text_box, write_deck, write_package)

SLIDE = "ppt/slides/slide1.xml"


def reads_and_writes(deck, out):
    """One reading and one writing call on the deck."""
    return [
        lambda: zn.inspect_package_json(str(deck)),
        lambda: zn.summarize_presentation_json(str(deck)),
        lambda: zn.roundtrip_package_json(str(deck), str(out)),
        lambda: zn.add_blank_slide_json(str(deck), str(out)),
    ]


def assert_refused(deck, tmp_path, message):
    out = tmp_path / "out.pptx"
    out.write_bytes(b"previous output")
    for call in reads_and_writes(deck, out):
        with pytest.raises(RuntimeError) as raised:
            call()
        assert str(raised.value) == message
    assert out.read_bytes() == b"previous output"


def zip_with_names(path, names):
    """A deck plus entries under the given names, written as given even when repeated."""
    with warnings.catch_warnings(), zipfile.ZipFile(path, "w") as archive:
        warnings.simplefilter("ignore")  # zipfile warns about repeated names
        for name, content in deck_parts([slide_xml()]).items():
            archive.writestr(name, content)
        for name in names:
            archive.writestr(name, "<x/>")
    return path


def test_entries_pointing_into_one_stream_are_refused(tmp_path):
    deck = point_entry_at(write_deck(tmp_path / "deck.pptx"), SLIDE, "ppt/presentation.xml")
    assert_refused(deck, tmp_path, "zip error: entries overlap")


@pytest.mark.parametrize("names, reported", [
    ([SLIDE], SLIDE),
    (["PPT/Slides/Slide1.XML"], "PPT/Slides/Slide1.XML"),
    (["ppt/media/a.png", "ppt/media/A.PNG"], "ppt/media/A.PNG"),
])
def test_names_equal_ignoring_case_are_refused(tmp_path, names, reported):
    deck = zip_with_names(tmp_path / "deck.pptx", names)
    assert_refused(deck, tmp_path, f"zip error: duplicate entry name {reported}")


def test_names_that_differ_beyond_ascii_case_are_kept(tmp_path):
    deck = zip_with_names(tmp_path / "deck.pptx", ["ppt/media/\u00e4.bin", "ppt/media/\u00c4.bin"])
    names = [part["name"] for part in json.loads(zn.inspect_package_json(str(deck)))["parts"]]
    assert "ppt/media/\u00e4.bin" in names and "ppt/media/\u00c4.bin" in names


def test_wrapped_entry_count_loses_no_entry(tmp_path):
    parts = deck_parts([slide_xml(text_box(2, "TextBox 1", "Hello"))])
    parts.update({f"ppt/extra/{i}.bin": b"" for i in range(65537 - len(parts))})
    deck = drop_zip64_end_records(write_package(tmp_path / "deck.pptx", parts, compression=zipfile.ZIP_STORED))
    with zipfile.ZipFile(deck) as archive:
        assert len(archive.infolist()) == 65537

    assert len(json.loads(zn.inspect_package_json(str(deck)))["parts"]) == 65537
    out = tmp_path / "added.pptx"
    added = json.loads(zn.add_blank_slide_json(str(deck), str(out)))
    assert added["part_count"] == 65537 + 2
    replaced = tmp_path / "replaced.pptx"
    zn.replace_slide_text_json(str(deck), str(replaced), "Hello", "Goodbye")
    for written, count in ((out, 65539), (replaced, 65537)):
        with zipfile.ZipFile(written) as archive:
            assert len(archive.infolist()) == count
            assert archive.testzip() is None


def cp437_deck(tmp_path):
    """A deck with a picture whose stored name is CP437 (no UTF-8 flag): "pic-\u00e9\u00fc.png"."""
    parts = deck_parts([slide_xml(text_box(2, "TextBox 1", "Hello"))])
    parts["ppt/media/pic-AB.png"] = b"\x89PNG"
    return replace_name_bytes(write_package(tmp_path / "deck.pptx", parts), b"pic-AB", b"pic-\x82\x81")


def test_names_without_the_utf8_flag_are_cp437(tmp_path):
    deck = cp437_deck(tmp_path)
    with zipfile.ZipFile(deck) as archive:
        assert "ppt/media/pic-\u00e9\u00fc.png" in archive.namelist()
    names = [part["name"] for part in json.loads(zn.inspect_package_json(str(deck)))["parts"]]
    assert "ppt/media/pic-\u00e9\u00fc.png" in names

    copied = tmp_path / "copy.pptx"
    zn.roundtrip_package_json(str(deck), str(copied))
    assert copied.read_bytes() == deck.read_bytes()
    # replacing text gives every entry a new header, which keeps the stored name
    replaced = tmp_path / "replaced.pptx"
    zn.replace_slide_text_json(str(deck), str(replaced), "Hello", "Goodbye")
    assert replaced.read_bytes().count(b"ppt/media/pic-\x82\x81.png") == 2
    with zipfile.ZipFile(replaced) as archive:
        info = archive.getinfo("ppt/media/pic-\u00e9\u00fc.png")
        assert info.flag_bits & 0x800 == 0
        assert archive.read(info) == b"\x89PNG"


def test_names_flagged_utf8_that_are_not_are_refused(tmp_path):
    parts = deck_parts([slide_xml()])
    parts["ppt/media/bild-\u00e4.png"] = b"x"
    deck = write_package(tmp_path / "deck.pptx", parts)
    replace_name_bytes(deck, "bild-\u00e4".encode(), b"bild-\xc3(")
    assert_refused(deck, tmp_path, "zip error: entry name is not valid UTF-8: ppt/media/bild-\\xC3(.png")
    assert sorted(os.listdir(tmp_path)) == ["deck.pptx", "out.pptx"]
