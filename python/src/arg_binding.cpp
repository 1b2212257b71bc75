/*
 * Turns each EntryPoint row into a Python function and runs it when called. Python calls a
 * per-slot trampoline, which finds its entry in slot_entries. call_entry_point then binds the
 * vectorcall arguments into one borrowed slot per parameter and hands them to entry.invoke inside
 * guard_call, which turns C++ exceptions into Python errors. method_def gives each distinct entry
 * the next free slot the first time it is seen, so slot_entries is filled before any function that
 * uses that slot exists. call_result turns a core Result<JsonText> into a str or a RuntimeError.
 */
#include "arg_binding.hpp"

#include <array>
#include <map>
#include <mutex>
#include <new>
#include <utility>

#include "py_ref.hpp"
#include "request_entry.hpp"

namespace zandrel::python {
namespace {

// Places positional and keyword arguments in parameter order; the slots hold
// borrowed references.
bool bind_arguments(const EntryPoint& entry, PyObject* const* args, Py_ssize_t nargs,
                    PyObject* kwnames, std::vector<PyObject*>& slots) {
    const std::size_t count = entry.params.size();
    slots.assign(count, nullptr);
    // With two parameters and three positionals this raises "f() takes 2 positional arguments but
    // 3 were given".
    if (static_cast<std::size_t>(nargs) > count) {
        PyErr_Format(PyExc_TypeError, "%s() takes %zu positional argument%s but %zd %s given",
                     entry.name, count, count == 1 ? "" : "s", nargs, nargs == 1 ? "was" : "were");
        return false;
    }
    // Positionals are placed first so that a keyword naming one of them reaches the duplicate
    // check below.
    for (Py_ssize_t i = 0; i < nargs; ++i) slots[static_cast<std::size_t>(i)] = args[i];

    // In vectorcall, kwnames is a tuple of names and the matching values follow the positionals in
    // args, at nargs + k.
    Py_ssize_t keyword_count = kwnames ? PyTuple_GET_SIZE(kwnames) : 0;
    for (Py_ssize_t k = 0; k < keyword_count; ++k) {
        PyObject* keyword = PyTuple_GET_ITEM(kwnames, k);
        // Left at count when no parameter name matches, which means the keyword is unknown.
        std::size_t index = count;
        for (std::size_t p = 0; p < count; ++p)
            if (PyUnicode_CompareWithASCIIString(keyword, entry.params[p].name.c_str()) == 0) index = p;
        if (index == count) {
            PyErr_Format(PyExc_TypeError, "%s() got an unexpected keyword argument '%U'", entry.name,
                         keyword);
            return false;
        }
        // For example, f(1, a=2) where a is the first parameter.
        if (slots[index]) {
            PyErr_Format(PyExc_TypeError, "%s() got multiple values for argument '%s'", entry.name,
                         entry.params[index].name.c_str());
            return false;
        }
        slots[index] = args[nargs + k];
    }
    for (std::size_t p = 0; p < count; ++p) {
        if (slots[p]) continue;
        // Py_None is stored without a new reference, like every other slot, since the slots only
        // live for this call.
        if (entry.params[p].defaults_to_none) {
            slots[p] = Py_None;
            continue;
        }
        // Positions are reported 1-based.
        PyErr_Format(PyExc_TypeError, "%s() missing required argument '%s' (pos %zu)", entry.name,
                     entry.params[p].name.c_str(), p + 1);
        return false;
    }
    return true;
}

PyObject* call_entry_point(const EntryPoint& entry, PyObject* const* args, Py_ssize_t nargs,
                           PyObject* kwnames) {
    return guard_call([&]() -> PyObject* {
        std::vector<PyObject*> slots;
        // Binding runs inside guard_call, so a bad_alloc from the slot vector becomes MemoryError.
        if (!bind_arguments(entry, args, nargs, kwnames, slots)) return nullptr;
        return entry.invoke(entry, slots);
    });
}

// A function's `self` is its module, as for any module function: that is
// what lets pickle send it by name to worker processes. So each entry point
// is called through a trampoline of its own that knows the entry by its slot.
constexpr std::size_t kEntryPointSlots = 128;
// Slot k is set by method_def before the function for slot k is created, so call_slot never reads
// an empty slot.
std::array<const EntryPoint*, kEntryPointSlots> slot_entries{};

// The first argument is the module and is ignored; the entry is known only through Slot.
template <std::size_t Slot>
PyObject* call_slot(PyObject*, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
    return call_entry_point(*slot_entries[Slot], args, nargs, kwnames);
}

using FastCallWithKeywords = PyObject* (*)(PyObject*, PyObject* const*, Py_ssize_t, PyObject*);

template <std::size_t... Slots>
constexpr auto slot_trampolines(std::index_sequence<Slots...>) {
    return std::array<FastCallWithKeywords, sizeof...(Slots)>{&call_slot<Slots>...};
}

// Built at compile time: trampolines[k] is &call_slot<k>, so there are 128 distinct C functions.
constexpr auto trampolines = slot_trampolines(std::make_index_sequence<kEntryPointSlots>{});

// "name($module, a, b=None)\n--\n\n": Python reads the text signature from
// this and the function has no other documentation.
std::string signature_doc(const EntryPoint& entry) {
    // Name f with parameters a and b (None default) gives "f($module, a, b=None)\n--\n\n".
    std::string doc = std::string(entry.name) + "($module";
    for (const Param& param : entry.params) {
        doc += ", ";
        doc += param.name;
        if (param.defaults_to_none) doc += "=None";
    }
    return doc + ")\n--\n\n";
}

// def.ml_doc points into doc's buffer, so both are kept in one map node, which std::map never
// moves.
struct Registration {
    std::string doc;
    PyMethodDef def;
};

// Method definitions must outlive every module object (sub-interpreters
// included), so they are made once per entry point and kept for the process.
// Null (with the Python error set) when the trampolines are used up.
PyMethodDef* method_def(const EntryPoint& entry) {
    static std::mutex lock;
    static std::map<const EntryPoint*, Registration> registrations;
    std::lock_guard guard(lock);
    // Entries are keyed by address, so the same EntryPoint object added again reuses its slot and
    // def.
    auto [it, inserted] = registrations.try_emplace(&entry);
    if (inserted) {
        // Slots follow first-registration order across all blocks; the 129th distinct entry gets
        // slot 128.
        const std::size_t slot = registrations.size() - 1;
        if (slot >= kEntryPointSlots) {
            // Erasing keeps the map size equal to the number of slots in use.
            registrations.erase(it);
            PyErr_Format(PyExc_SystemError, "more than %zu entry points", kEntryPointSlots);
            return nullptr;
        }
        slot_entries[slot] = &entry;
        it->second.doc = signature_doc(entry);
        // The cast through void(*)(void) changes the function-pointer type; METH_FASTCALL |
        // METH_KEYWORDS makes Python call it with the vectorcall signature.
        it->second.def = PyMethodDef{
            entry.name, reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)(void)>(trampolines[slot])),
            METH_FASTCALL | METH_KEYWORDS, it->second.doc.c_str()};
    }
    return &it->second.def;
}

}  // namespace

PyObject* call_result(const Result<JsonText>& result) {
    // A failed Result and a record carrying an error string both become RuntimeError.
    if (!result) {
        PyErr_SetString(PyExc_RuntimeError, result.error().display().c_str());
        return nullptr;
    }
    if (result->error) {
        PyErr_SetString(PyExc_RuntimeError, result->error->c_str());
        return nullptr;
    }
    const std::string& text = result->text;
    return PyUnicode_FromStringAndSize(text.data(), static_cast<Py_ssize_t>(text.size()));
}

PyObject* guard_call(const std::function<PyObject*()>& call) {
    try {
        return call();
    } catch (const std::bad_alloc&) {
        // Caught before std::exception, from which bad_alloc derives; PyErr_NoMemory sets
        // MemoryError and returns null.
        return PyErr_NoMemory();
    } catch (const std::exception& error) {
        PyErr_SetString(PyExc_RuntimeError, error.what());
    } catch (...) {
        PyErr_SetString(PyExc_RuntimeError, "unexpected internal error");
    }
    return nullptr;
}

int add_entry_points(PyObject* module, std::span<const EntryPoint> block) {
    Ref module_name(PyModule_GetNameObject(module));
    if (!module_name.object) return -1;
    for (const EntryPoint& entry : block) {
        PyMethodDef* def = method_def(entry);
        if (!def) return -1;
        Ref function(PyCFunction_NewEx(def, module, module_name.object));
        if (!function.object) return -1;
        // PyModule_AddObjectRef does not steal, so Ref still drops its own reference.
        if (PyModule_AddObjectRef(module, entry.name, function.object) < 0) return -1;
    }
    return 0;
}

}  // namespace zandrel::python
