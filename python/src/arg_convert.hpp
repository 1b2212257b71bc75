// Conversion of one Python argument into the member of a request it fills.
// Each returns false with a Python error set: TypeError naming the
// parameter for a wrong type (a str given for a list included), OverflowError
// for an integer outside the member's range, ValueError for a path holding
// a NUL.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "request_fields.hpp"

namespace zandrel::python {

// The function and parameter a conversion reports errors for.
struct ArgumentContext {
    const char* function;
    const char* param;
    bool required = false;  // an optional member whose parameter refuses None
};

bool convert(const ArgumentContext& at, PyObject* value, Path& out);
bool convert(const ArgumentContext& at, PyObject* value, std::string& out);
bool convert(const ArgumentContext& at, PyObject* value, std::optional<std::string>& out);
bool convert(const ArgumentContext& at, PyObject* value, std::optional<Path>& out);
bool convert(const ArgumentContext& at, PyObject* value, std::uint64_t& out);
bool convert(const ArgumentContext& at, PyObject* value, std::optional<std::uint64_t>& out);
bool convert(const ArgumentContext& at, PyObject* value, std::int64_t& out);
bool convert(const ArgumentContext& at, PyObject* value, std::vector<std::string>& out);
bool convert(const ArgumentContext& at, PyObject* value, std::optional<std::vector<std::string>>& out);
bool convert(const ArgumentContext& at, PyObject* value, std::vector<std::uint64_t>& out);

}  // namespace zandrel::python
