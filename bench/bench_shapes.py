"""Adding shapes: on the media-heavy deck against `cp` of the file (the add
must move the untouched bytes as fast as a copy), on the XML-heavy deck
against python-pptx opening the deck, adding a text box with text and
saving, and on slides of 5,000 and 10,000 shapes (one add must not grow
faster than the slide). Every output is checked before any time is
believed."""

import pathlib
import subprocess
import sys
import tempfile
import zipfile

import pptx
from pptx.util import Emu

import zandrel_native as zn
from timing import interleaved_best, report

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent.parent / "tests"))
from fixtures import slide_xml, text_box, write_deck  # noqa: E402

TEXT = "Added by the benchmark"
BOX = (914400, 914400, 2743200, 457200)


def last_shape(path, slide_index=0):
    return pptx.Presentation(str(path)).slides[slide_index].shapes[-1]


def check_text_box(path, slide_index=0):
    shape = last_shape(path, slide_index)
    assert (shape.left, shape.top, shape.width, shape.height) == BOX, path
    assert shape.text_frame.text == TEXT, path


def add_auto_shape(deck):
    return lambda out: zn.add_slide_auto_shape_with_text_json(str(deck), str(out), 500, "rect", *BOX, TEXT)


def python_pptx_add_text_box(deck, out):
    presentation = pptx.Presentation(str(deck))
    shape = presentation.slides[0].shapes.add_textbox(*(Emu(v) for v in BOX))
    shape.text_frame.text = TEXT
    presentation.save(str(out))


def crowded_deck(path, shapes):
    return write_deck(path, [slide_xml("".join(text_box(2 + i, f"T{i}", f"shape {i}", y=i) for i in range(shapes)))])


def run(decks):
    media, xml = pathlib.Path(decks["media-heavy"]), pathlib.Path(decks["xml-heavy"])
    with tempfile.TemporaryDirectory(dir=media.parent) as folder:
        folder = pathlib.Path(folder)

        # results are checked before any timing is believed
        check = folder / "check.pptx"
        add_auto_shape(media)(check)
        with zipfile.ZipFile(media) as before, zipfile.ZipFile(check) as after:
            assert after.namelist() == before.namelist()
            assert after.read("ppt/media/image7.png") == before.read("ppt/media/image7.png")
        shape = last_shape(check, 500)
        assert shape.text_frame.text == TEXT and shape.auto_shape_type is not None
        check.unlink()
        media_best = interleaved_best(5, {
            "cp": lambda out: subprocess.run(["cp", str(media), str(out)], check=True),
            "add": add_auto_shape(media),
        }, folder)

        ours, theirs = folder / "ours.pptx", folder / "python-pptx.pptx"
        zn.add_slide_text_box_with_text_json(str(xml), str(ours), 0, *BOX, TEXT)
        python_pptx_add_text_box(xml, theirs)
        check_text_box(ours)
        check_text_box(theirs)
        xml_best = interleaved_best(3, {
            "zandrel": lambda out: zn.add_slide_text_box_with_text_json(str(xml), str(out), 0, *BOX, TEXT),
        }, folder)
        xml_best.update(interleaved_best(1, {"python-pptx": lambda out: python_pptx_add_text_box(xml, out)}, folder))

        crowded = {n: crowded_deck(folder / f"crowded{n}.pptx", n) for n in (5000, 10000)}
        for n, deck in crowded.items():
            result = zn.add_slide_text_box_with_text_json(str(deck), str(ours), 0, *BOX, TEXT)
            assert f'"shape_id": {n + 2}' in result
            check_text_box(ours)
        crowded_best = interleaved_best(7, {
            str(n): (lambda deck: lambda out: zn.add_slide_text_box_with_text_json(str(deck), str(out), 0, *BOX,
                                                                                    TEXT))(deck)
            for n, deck in crowded.items()
        }, folder)

    report("shape adds (a shared, noisy machine: compare ratios, not seconds)", [
        ("media-heavy deck", f"{media.stat().st_size / 1e6:.0f} MB"),
        ("cp of the file (anchor)", f"{media_best['cp']:.3f} s"),
        ("add_slide_auto_shape_with_text_json", f"{media_best['add']:.3f} s"),
        ("add / cp (<= 1.2)", f"{media_best['add'] / media_best['cp']:.2f}x"),
        ("xml-heavy deck", f"{xml.stat().st_size / 1e6:.1f} MB"),
        ("zandrel add_slide_text_box_with_text_json", f"{xml_best['zandrel']:.4f} s"),
        ("python-pptx open, add_textbox, save", f"{xml_best['python-pptx']:.3f} s"),
        ("speed-up over python-pptx (>= 30)", f"{xml_best['python-pptx'] / xml_best['zandrel']:.0f}x"),
        ("one add, slide of 5,000 shapes", f"{crowded_best['5000'] * 1000:.1f} ms"),
        ("one add, slide of 10,000 shapes", f"{crowded_best['10000'] * 1000:.1f} ms"),
        ("10,000 / 5,000 (<= 2.2)", f"{crowded_best['10000'] / crowded_best['5000']:.2f}x"),
    ])


if __name__ == "__main__":
    sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
    from make_decks import ensure_decks

    run(ensure_decks())
