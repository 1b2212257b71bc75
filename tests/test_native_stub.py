"""The native module's stub (python/zandrel_native.pyi) against the built
module: the same functions with the same parameters and defaults, annotated
with what the binding accepts."""

import ast
import inspect
import re

import pytest

import zandrel_native as zn
from conftest import REPO

STUB = REPO / "python" / "zandrel_native.pyi"
NATIVE_NAMES = sorted(name for name in vars(zn) if not name.startswith("_"))


def stub_statements():
    """The stub's top-level statements after its docstring."""
    body = ast.parse(STUB.read_text(encoding="utf-8")).body
    assert isinstance(body[0], ast.Expr) and isinstance(body[0].value, ast.Constant)
    return body[1:]


def stub_function(name):
    found = [node for node in stub_statements() if isinstance(node, ast.FunctionDef) and node.name == name]
    assert len(found) == 1, f"{name} declared {len(found)} times"
    return found[0]


def test_stub_declares_exactly_the_module_functions():
    statements = stub_statements()
    assert all(isinstance(node, ast.FunctionDef) for node in statements)
    declared = [node.name for node in statements]
    assert len(declared) == len(set(declared))
    assert sorted(declared) == NATIVE_NAMES
    assert len(NATIVE_NAMES) == 70


def stub_parameters(node):
    """(name, kind, default) of each parameter, as inspect.Parameter has them."""
    Parameter = inspect.Parameter
    args = node.args
    positional = [(arg, Parameter.POSITIONAL_ONLY) for arg in args.posonlyargs]
    positional += [(arg, Parameter.POSITIONAL_OR_KEYWORD) for arg in args.args]
    defaults = [Parameter.empty] * (len(positional) - len(args.defaults))
    defaults += [ast.literal_eval(default) for default in args.defaults]
    parameters = [(arg.arg, kind, default) for (arg, kind), default in zip(positional, defaults)]
    if args.vararg:
        parameters.append((args.vararg.arg, Parameter.VAR_POSITIONAL, Parameter.empty))
    parameters += [(arg.arg, Parameter.KEYWORD_ONLY, Parameter.empty if default is None else ast.literal_eval(default))
                   for arg, default in zip(args.kwonlyargs, args.kw_defaults)]
    if args.kwarg:
        parameters.append((args.kwarg.arg, Parameter.VAR_KEYWORD, Parameter.empty))
    return parameters


@pytest.mark.parametrize("name", NATIVE_NAMES)
def test_stub_parameters_match_the_signature(name):
    signature = inspect.signature(getattr(zn, name))
    expected = [(p.name, p.kind, p.default) for p in signature.parameters.values()]
    assert stub_parameters(stub_function(name)) == expected


# A refusal names the parameter and what it takes: "str", "int", "a sequence
# of str", ..., with " or None" where None is taken too.
REFUSAL = re.compile(r"argument '(?P<param>\w+)' must be (?P<wanted>.+?)(?: or None)?, not \w+$")
ANNOTATION_OF = {"str": "str", "int": "int", "a sequence of str": "list[str]", "a sequence of int": "list[int]"}


def refused(function, arguments, param):
    """What the binding asks for instead of the argument given for `param`,
    or None when it takes it."""
    try:
        function(*arguments)
    except TypeError as error:
        match = REFUSAL.search(str(error))
        assert match, str(error)
        return match["wanted"] if match["param"] == param else None
    except RuntimeError:
        return None  # every argument converted and the operation ran
    pytest.fail("the call went through")


def binding_annotations(function, missing_path):
    """Each parameter's annotation as the binding's conversions say it: found
    by giving each parameter in turn a value of no accepted type, and None,
    after values taken for the ones before. The parameters after it get values
    no conversion takes, so an operation runs only where the last one takes
    None, and then fails on the missing input."""
    samples = {"str": missing_path, "int": 0, "a sequence of str": [], "a sequence of int": [0]}
    params = list(inspect.signature(function).parameters)
    taken = []
    annotations = {}
    for index, param in enumerate(params):
        untaken = [object()] * (len(params) - index - 1)
        wanted = refused(function, [*taken, object(), *untaken], param)
        assert wanted in ANNOTATION_OF, f"{param}: {wanted}"
        takes_none = refused(function, [*taken, None, *untaken], param) is None
        annotations[param] = ANNOTATION_OF[wanted] + (" | None" if takes_none else "")
        taken.append(samples[wanted])
    return annotations


@pytest.mark.parametrize("name", NATIVE_NAMES)
def test_stub_annotations_say_what_the_binding_takes(name, tmp_path):
    node = stub_function(name)
    declared = {arg.arg: ast.unparse(arg.annotation) for arg in node.args.args}
    assert declared == binding_annotations(getattr(zn, name), str(tmp_path / "missing.pptx"))
    assert ast.unparse(node.returns) == "str"
    assert not any(tmp_path.iterdir())


def test_list_parameters_are_lists_since_a_str_is_refused(tmp_path):
    # any other sequence converts, but Sequence[str] would let a str through
    deck = str(tmp_path / "missing.pptx")
    with pytest.raises(TypeError, match="argument 'target_slide_parts' must be a sequence of str, not str"):
        zn.delete_slides_json(deck, deck, "ppt/slides/slide1.xml")
    with pytest.raises(RuntimeError, match="^io error"):
        zn.delete_slides_json(deck, deck, ("ppt/slides/slide1.xml",))
