"""Slide lifecycle on the generated decks: adding a blank slide, duplicating
and deleting a slide on the media-heavy deck against `cp` of the same file,
timed interleaved with it, each run onto a fresh output after a sync; and
adding a slide on the XML-heavy deck against python-pptx opening the deck,
adding a slide and saving. Every output is checked before any time is
believed."""

import json
import os
import pathlib
import subprocess
import sys
import tempfile
import zipfile

import pptx

import zandrel_native as zn
from timing import best_of, interleaved_best, report


def slide_count(path):
    with zipfile.ZipFile(path) as archive:
        assert archive.testzip() is None
        text = archive.read("ppt/presentation.xml").decode("utf-8")
    return text.count("<p:sldId ")


def python_pptx_add(source, target):
    deck = pptx.Presentation(str(source))
    deck.slides.add_slide(deck.slide_layouts[0])
    deck.save(str(target))


def run(decks):
    media = decks["media-heavy"]
    xml = decks["xml-heavy"]
    with tempfile.TemporaryDirectory(dir=pathlib.Path(media).parent) as folder:
        folder = pathlib.Path(folder)
        out = folder / "out.pptx"
        slides = slide_count(media)

        def add(target):
            return json.loads(zn.add_blank_slide_json(str(media), str(target)))

        def duplicate(target):
            return json.loads(zn.duplicate_slide_json(str(media), str(target), "ppt/slides/slide1.xml"))

        def delete(target):
            return json.loads(zn.delete_slide_json(str(media), str(target), "ppt/slides/slide1.xml"))

        # results are checked before any timing is believed
        checks = [(add, slides + 1), (duplicate, slides + 1), (delete, slides - 1)]
        for operation, expected in checks:
            out.unlink(missing_ok=True)
            operation(out)
            assert slide_count(out) == expected, operation.__name__
        with zipfile.ZipFile(media) as before, zipfile.ZipFile(out) as after:
            assert "ppt/media/image1.png" not in after.namelist()  # only slide 1 showed it
            assert after.read("ppt/media/image2.png") == before.read("ppt/media/image2.png")

        best = interleaved_best(5, {
            "cp": lambda target: subprocess.run(["cp", str(media), str(target)], check=True),
            "add": add,
            "duplicate": duplicate,
            "delete": delete,
        }, folder)
        cp = best["cp"]
        size = pathlib.Path(media).stat().st_size
        report("slide lifecycle, media-heavy deck", [
            ("deck", f"{size / 1e6:.0f} MB, {slides} slides"),
            ("load average", f"{os.getloadavg()[0]:.2f}"),
            ("cp of the file (anchor)", f"{cp:.3f} s"),
            ("add_blank_slide_json", f"{best['add']:.3f} s"),
            ("duplicate_slide_json", f"{best['duplicate']:.3f} s"),
            ("delete_slide_json", f"{best['delete']:.3f} s"),
            ("add / cp (<= 1.5)", f"{best['add'] / cp:.2f}x"),
            ("duplicate / cp (<= 1.5)", f"{best['duplicate'] / cp:.2f}x"),
            ("delete / cp (<= 1.3)", f"{best['delete'] / cp:.2f}x"),
        ])

        xml_slides = slide_count(xml)
        reference = pathlib.Path(folder) / "python-pptx.pptx"
        python_pptx_add(xml, reference)
        assert len(pptx.Presentation(str(reference)).slides) == xml_slides + 1
        zn.add_blank_slide_with_layout_json(str(xml), str(out), 0)
        assert len(pptx.Presentation(str(out)).slides) == xml_slides + 1
        ours, _ = best_of(5, lambda: zn.add_blank_slide_with_layout_json(str(xml), str(out), 0))
        theirs, _ = best_of(2, lambda: python_pptx_add(xml, reference))
        report("add a slide, XML-heavy deck", [
            ("deck", f"{pathlib.Path(xml).stat().st_size / 1e6:.1f} MB, {xml_slides} slides"),
            ("zandrel add_blank_slide_with_layout_json", f"{ours:.4f} s"),
            ("python-pptx open, add_slide, save", f"{theirs:.3f} s"),
            ("speed-up (>= 20)", f"{theirs / ours:.0f}x"),
        ])


if __name__ == "__main__":
    sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
    from make_decks import ensure_decks

    run(ensure_decks())
