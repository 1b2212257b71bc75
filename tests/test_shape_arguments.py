"""The binding of the 35 shape entry points, table-driven over their
documented signatures: parameter lists, missing arguments, types, integer
ranges, where None is allowed, list parameters and JSON parameters. Every
refused call fails before the input (which does not exist) is opened; an
accepted one gets as far as opening it."""

import inspect
import json

import pytest

import zandrel_native as zn
from shape_entry_points import NAMES, PARAMETERS, arguments, call

GLUE = ("begin_shape_id", "begin_cxn_pt_idx", "end_shape_id", "end_cxn_pt_idx")
JSON_PARAMETERS = ("adjustment_guides_json", "operations_json")


def parameter_type(name, param):
    if param in ("input", "output"):
        return "path"
    if param in JSON_PARAMETERS or param.endswith("preset_geometry"):
        return "text"
    if param == "text":
        return "optional text" if name == "add_slide_auto_shape_with_options_json" else "text"
    if param == "child_indices":
        return "list"
    if "freeform" in name and param in ("x_emu", "y_emu", "cx_emu", "cy_emu", "path_w", "path_h"):
        return "signed"
    if param in GLUE and "with_auto_shapes" not in name:
        return "optional unsigned"
    return "unsigned"


def cases(*types):
    """(entry point, parameter) for every parameter of one of the types."""
    return [pytest.param(name, param, id=f"{name}-{param}")
            for name in NAMES for param in PARAMETERS[name] if parameter_type(name, param) in types]


@pytest.fixture
def paths(tmp_path):
    """A missing input and an output in a folder that does not exist yet."""
    return tmp_path / "missing.pptx", tmp_path / "new" / "out.pptx"


def call_with(name, paths, **overrides):
    return call(name, arguments(name, *paths, **overrides))


def assert_refused(paths, exception, match, name, **overrides):
    with pytest.raises(exception, match=match):
        call_with(name, paths, **overrides)
    assert not paths[1].parent.exists()


def assert_accepted(paths, name, **overrides):
    with pytest.raises(RuntimeError, match="^io error: "):
        call_with(name, paths, **overrides)


@pytest.mark.parametrize("name", NAMES)
def test_signature_is_the_documented_parameter_list(name):
    function = getattr(zn, name)
    assert str(inspect.signature(function)) == f"({', '.join(PARAMETERS[name])})"
    assert function.__module__ == "zandrel_native" and not function.__doc__


def test_all_35_are_registered():
    assert len(NAMES) == 35 and all(callable(getattr(zn, name, None)) for name in NAMES)


@pytest.mark.parametrize("name", NAMES)
def test_positional_and_keyword_calls_bind_alike(name, paths):
    values = arguments(name, *paths)
    assert_accepted(paths, name)
    with pytest.raises(RuntimeError, match="^io error: "):
        getattr(zn, name)(*values.values())
    with pytest.raises(TypeError, match="takes"):
        getattr(zn, name)(*values.values(), None)
    with pytest.raises(TypeError, match="multiple values for argument 'input'"):
        getattr(zn, name)(*values.values(), input=str(paths[0]))
    with pytest.raises(TypeError, match="unexpected keyword argument 'x'"):
        getattr(zn, name)(**values, x=1)


@pytest.mark.parametrize("name", NAMES)
def test_every_missing_argument_is_a_type_error(name, paths):
    for param in PARAMETERS[name]:
        values = arguments(name, *paths)
        del values[param]
        with pytest.raises(TypeError, match=f"missing required argument '{param}'"):
            getattr(zn, name)(**values)
    assert not paths[1].parent.exists()


WRONG_TYPES = {
    "path": [5, b"deck.pptx", None],
    "text": [5, b"text", None],
    "optional text": [5, b"text"],
    "unsigned": ["5", 5.0, None],
    "optional unsigned": ["5", 5.0],
    "signed": ["5", 5.0, None],
    "list": ["01", 5, None, [0, "1"], [0, 1.0], [None]],
}


@pytest.mark.parametrize("name, param", cases(*WRONG_TYPES))
def test_wrong_types_are_type_errors_naming_the_parameter(name, param, paths):
    for value in WRONG_TYPES[parameter_type(name, param)]:
        assert_refused(paths, TypeError, f"argument '{param}'", name, **{param: value})


@pytest.mark.parametrize("name, param", cases("unsigned", "optional unsigned", "signed", "list"))
def test_integers_out_of_range_are_overflow_errors(name, param, paths):
    signed = parameter_type(name, param) == "signed"
    refused = [2**63, -2**63 - 1] if signed else [-1, 2**64]
    for value in refused:
        assert_refused(paths, OverflowError, None, name, **{param: [0, value] if param == "child_indices" else value})


@pytest.mark.parametrize("name, param", [c for c in cases("signed") if c.values[1] in ("x_emu", "y_emu")])
def test_signed_coordinates_take_negative_numbers(name, param, paths):
    assert_accepted(paths, name, **{param: -1})


@pytest.mark.parametrize("name, param", cases("optional text", "optional unsigned"))
def test_none_is_accepted_where_documented(name, param, paths):
    assert_accepted(paths, name, **{param: None})


@pytest.mark.parametrize("name", [n for n in NAMES if "child_indices" in PARAMETERS[n]])
def test_child_indices_take_any_sequence_of_ints(name, paths):
    for value in ([1, 0], (1, 0), range(1)):
        assert_accepted(paths, name, child_indices=value)


BAD_JSON = {
    "adjustment_guides_json": ["", "[", '[["adj", 1]] x', '{"adj": 1}', '[["adj"]]', '[["adj", 1, 2]]',
                               '[["adj", "1"]]', '[["adj", 1.5]]', '[[1, 1]]', '[["adj", 9223372036854775808]]',
                               '["adj", 1]', "null"],
    "operations_json": ["", "[", "[] []", '{"type": "close"}', '[{"type": "arc"}]', '[{"x": 1, "y": 2}]',
                        '[{"type": "move_to", "x": 1}]', '[{"type": "line_to", "x": "1", "y": 2}]',
                        '[{"type": "line_to", "x": 1.5, "y": 2}]',
                        '[{"type": "move_to", "x": 9223372036854775808, "y": 0}]', '["close"]', "null"],
}
GOOD_JSON = {
    "adjustment_guides_json": [" [ ] \n", '[["adj", -1], ["adj2", 0]]'],
    "operations_json": ['\t[{"type": "close", "x": "ignored"}]\n', json.dumps([{"y": 2, "x": -1, "type": "line_to"}])],
}


@pytest.mark.parametrize("name, param", [(n, p) for n in NAMES for p in JSON_PARAMETERS if p in PARAMETERS[n]])
def test_malformed_json_fails_before_the_input_is_opened(name, param, paths):
    for value in BAD_JSON[param]:
        with pytest.raises(RuntimeError) as raised:
            call_with(name, paths, **{param: value})
        assert not str(raised.value).startswith("io error"), value
        assert not paths[1].parent.exists()
    for value in GOOD_JSON[param]:
        assert_accepted(paths, name, **{param: value})
