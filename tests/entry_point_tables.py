"""What the tables of documented entry points share: their parameter lists
and where a shape-adding entry point puts its shape."""

import re


def parameters_of(signatures):
    """name -> parameter names, in the documented order, of one signature per line."""
    return {
        match.group(1): match.group(2).split(", ")
        for match in re.finditer(r"^(\w+)\((.*)\)$", signatures, re.M)
    }


def placement_of(name, params):
    """Where the new shape goes: "slide", "new group" (in a top-level group)
    or the depth of the group it goes into."""
    if "deeper_group_child_index" in params:
        return 3
    if "nested_group_child_index" in params:
        return 2
    if "group_index" in params:
        return "new group" if "in_new_group" in name else 1
    return "slide"
