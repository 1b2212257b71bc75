"""zandrel.bulk.map: every deck's outcome in input order, failures kept per deck,
the same results in worker processes as in this one."""

import pickle

import pytest

import zandrel
import zandrel_native
from zandrel import bulk
from fixtures import slide_xml, text_box, write_deck


def slide_count(path: str) -> int:
    return int(zandrel.summarize_presentation(path)["slide_count"])


@pytest.fixture
def decks(tmp_path):
    paths = []
    for count in (1, 3, 2):
        slides = [slide_xml(text_box(2, "Title", f"slide {n}")) for n in range(count)]
        paths.append(str(write_deck(tmp_path / f"deck{count}.pptx", slides)))
    missing = str(tmp_path / "missing.pptx")
    return paths[:2] + [missing] + paths[2:]


@pytest.mark.parametrize("jobs", [1, 2])
def test_outcomes_in_input_order_with_failures_kept(decks, jobs):
    done = []
    outcomes = bulk.map(slide_count, decks, jobs=jobs, on_done=done.append)
    assert [o.path for o in outcomes] == decks
    assert [o.value for o in outcomes] == [1, 3, None, 2]
    assert [o.ok for o in outcomes] == [True, True, False, True]
    assert outcomes[2].error == "RuntimeError: io error: No such file or directory"
    assert sorted(done, key=lambda o: decks.index(o.path)) == outcomes


def test_unpicklable_function_fails_each_deck_not_the_call(decks):
    outcomes = bulk.map(lambda path: path, decks, jobs=2)
    assert all(not o.ok and "pickle" in o.error.lower() for o in outcomes)


def test_jobs_below_one_are_refused(decks):
    with pytest.raises(ValueError, match="jobs must be at least 1"):
        bulk.map(slide_count, decks, jobs=0)


def test_many_decks_keep_their_order_across_chunks(decks):
    paths = decks * 25  # chunks of several decks each
    expected = [1, 3, None, 2] * 25
    outcomes = bulk.map(slide_count, paths, jobs=2)
    assert [o.path for o in outcomes] == paths
    assert [o.value for o in outcomes] == expected


def test_native_functions_travel_to_workers_by_name(decks):
    for name in zandrel_native.__dict__:
        function = getattr(zandrel_native, name)
        if callable(function):
            assert pickle.loads(pickle.dumps(function)) is function, name
    outcomes = bulk.map(zandrel_native.summarize_presentation_json, decks, jobs=2)
    for outcome in outcomes:
        if outcome.ok:
            assert outcome.value == zandrel_native.summarize_presentation_json(outcome.path)
    assert [o.ok for o in outcomes] == [True, True, False, True]
