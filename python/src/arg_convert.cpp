/*
 * Converts one Python argument into one request member through the overloaded convert functions.
 * Each overload checks the Python type, then hands off to a small helper: bytes_of for encoded
 * text, unsigned_of for unsigned integers, convert_sequence for lists and convert_optional for
 * None. Each failure path returns false with the Python error already set, so a caller only passes
 * the false upward.
 */
#include "arg_convert.hpp"

#include "py_ref.hpp"

namespace zandrel::python {
namespace {

// Always returns false, so callers can write return type_error(...); the message reads like "f()
// argument 'path' must be str, not int".
[[nodiscard]] bool type_error(const ArgumentContext& at, const char* expected, PyObject* value) {
    PyErr_Format(PyExc_TypeError, "%s() argument '%s' must be %s, not %s", at.function, at.param, expected,
                 Py_TYPE(value)->tp_name);
    return false;
}

// Takes over a new reference; a null input means the encoder has already set the error. The bytes
// are copied into out before Ref releases the object.
bool bytes_of(PyObject* encoded, std::string& out) {
    if (!encoded) return false;
    Ref owner(encoded);
    char* data = nullptr;
    Py_ssize_t size = 0;
    if (PyBytes_AsStringAndSize(encoded, &data, &size) < 0) return false;
    out.assign(data, static_cast<std::size_t>(size));
    return true;
}

// Caller text keeps lone surrogates (as their three-byte forms) so that the
// core's XML character check can name them instead of a codec error.
bool text_of(PyObject* value, std::string& out) {
    return bytes_of(PyUnicode_AsEncodedString(value, "utf-8", "surrogatepass"), out);
}

bool unsigned_of(PyObject* value, std::uint64_t& out) {
    unsigned long long converted = PyLong_AsUnsignedLongLong(value);
    // -1 is also the error return, so PyErr_Occurred tells them apart; a negative int fails here
    // with OverflowError.
    if (converted == static_cast<unsigned long long>(-1) && PyErr_Occurred()) return false;
    out = converted;
    return true;
}

template <class Item, class Convert>
bool convert_sequence(const ArgumentContext& at, PyObject* value, PyTypeObject* item_type, Convert convert_item,
                      std::vector<Item>& out) {
    const bool of_text = item_type == &PyUnicode_Type;
    // A str is itself a sequence of characters and is refused by name, so "ab" never becomes ["a",
    // "b"].
    if (PyUnicode_Check(value) || !PySequence_Check(value))
        return type_error(at, of_text ? "a sequence of str" : "a sequence of int", value);
    // Gives a list or tuple whose items are borrowed and stay valid while items lives.
    Ref items(PySequence_Fast(value, "expected a sequence"));
    if (!items.object) return false;
    Py_ssize_t count = PySequence_Fast_GET_SIZE(items.object);
    out.reserve(static_cast<std::size_t>(count));
    for (Py_ssize_t i = 0; i < count; ++i) {
        PyObject* item = PySequence_Fast_GET_ITEM(items.object, i);
        // Subclasses pass, so a bool is accepted as an int element.
        if (!PyObject_TypeCheck(item, item_type)) {
            PyErr_Format(PyExc_TypeError, "%s() argument '%s' must contain only %s, not %s", at.function, at.param,
                         of_text ? "str" : "int", Py_TYPE(item)->tp_name);
            return false;
        }
        Item converted{};
        if (!convert_item(item, converted)) return false;
        out.push_back(std::move(converted));
    }
    return true;
}

// None for an optional member (unless its parameter is required), else the
// conversion of the value.
template <class T>
bool convert_optional(const ArgumentContext& at, PyObject* value, std::optional<T>& out, const char* expected) {
    if (value == Py_None) {
        // Set for an optional member whose parameter refuses None; it is reported as a wrong type.
        if (at.required) return type_error(at, expected, value);
        out.reset();
        return true;
    }
    T converted{};
    // Resolves to the non-optional overload for T, which reports its own errors.
    if (!convert(at, value, converted)) return false;
    out = std::move(converted);
    return true;
}

}  // namespace

// A NUL would end the name the system sees early, so another file would be
// written; CPython's own file functions refuse it with the same error.
bool convert(const ArgumentContext& at, PyObject* value, Path& out) {
    if (!PyUnicode_Check(value)) return type_error(at, "str", value);
    // Uses the filesystem encoding, so out.value holds the bytes the system will see.
    if (!bytes_of(PyUnicode_EncodeFSDefault(value), out.value)) return false;
    if (out.value.find('\0') == std::string::npos) return true;
    PyErr_SetString(PyExc_ValueError, "embedded null character");
    return false;
}

bool convert(const ArgumentContext& at, PyObject* value, std::string& out) {
    if (!PyUnicode_Check(value)) return type_error(at, "str", value);
    return text_of(value, out);
}

bool convert(const ArgumentContext& at, PyObject* value, std::optional<std::string>& out) {
    // Checked here so an optional parameter's message says "str or None"; convert_optional only
    // sees None or a str.
    if (value != Py_None && !PyUnicode_Check(value)) return type_error(at, at.required ? "str" : "str or None", value);
    return convert_optional(at, value, out, "str");
}

bool convert(const ArgumentContext& at, PyObject* value, std::optional<Path>& out) {
    if (value != Py_None && !PyUnicode_Check(value)) return type_error(at, at.required ? "str" : "str or None", value);
    return convert_optional(at, value, out, "str");
}

bool convert(const ArgumentContext& at, PyObject* value, std::uint64_t& out) {
    if (!PyLong_Check(value)) return type_error(at, "int", value);
    return unsigned_of(value, out);
}

bool convert(const ArgumentContext& at, PyObject* value, std::optional<std::uint64_t>& out) {
    if (value != Py_None && !PyLong_Check(value)) return type_error(at, at.required ? "int" : "int or None", value);
    return convert_optional(at, value, out, "int");
}

bool convert(const ArgumentContext& at, PyObject* value, std::int64_t& out) {
    if (!PyLong_Check(value)) return type_error(at, "int", value);
    long long number = PyLong_AsLongLong(value);
    // Values outside the 64-bit signed range fail with OverflowError.
    if (number == -1 && PyErr_Occurred()) return false;
    out = static_cast<std::int64_t>(number);
    return true;
}

bool convert(const ArgumentContext& at, PyObject* value, std::vector<std::string>& out) {
    return convert_sequence(at, value, &PyUnicode_Type, text_of, out);
}

bool convert(const ArgumentContext& at, PyObject* value, std::optional<std::vector<std::string>>& out) {
    // No type check first: a non-None value goes to the vector overload, which reports "a sequence
    // of str".
    return convert_optional(at, value, out, "a sequence of str");
}

bool convert(const ArgumentContext& at, PyObject* value, std::vector<std::uint64_t>& out) {
    // A negative element fails in unsigned_of with OverflowError.
    return convert_sequence(at, value, &PyLong_Type, unsigned_of, out);
}

}  // namespace zandrel::python
