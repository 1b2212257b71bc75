// One entry point from a request type and a core function: the request's
// field table gives the parameter list, the arguments are converted into a
// fresh request (its fixed fields set first), JSON parameters are read once
// every argument has converted, and the core's record goes back as JSON text.
// The core call and the writing of its JSON text run with the interpreter
// lock released, so calls from several Python threads run side by side.
#pragma once

#include <functional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include "arg_binding.hpp"
#include "arg_convert.hpp"
#include "interpreter_lock.hpp"
#include "json_decoder.hpp"
#include "json_output.hpp"
#include "json_text_writer.hpp"
#include "request_fields.hpp"
#include "result.hpp"

namespace zandrel::python {

// The new str of a finished call, or nullptr with RuntimeError set for a
// core error or a record that cannot be written as JSON.
PyObject* call_result(const Result<JsonText>& result);

// Runs `call`, turning a C++ exception into a Python one: MemoryError, or
// RuntimeError with the exception's message (nlohmann's reader and writer
// messages among them). Called with the interpreter lock held: a lock that
// `call` released is retaken while the exception unwinds, before the error
// is set here.
PyObject* guard_call(const std::function<PyObject*()>& call);

// A record as pretty-printed JSON text: with its own text writer where it
// has one, else through its value form (which throws for text that is not
// UTF-8).
template <class Record>
JsonText record_json_text(const Record& record) {
    if constexpr (std::is_same_v<Record, JsonText>)
        return record;
    else if constexpr (requires { to_json_text(record); })
        return to_json_text(record);
    else
        return JsonText{to_pretty_json(Json(record)), std::nullopt};
}

template <class T>
inline constexpr bool is_json_value = false;
template <class T>
inline constexpr bool is_json_value<JsonValue<T>> = true;

// Records described by field tables, and lists of them, are read by the
// typed decoder; other JSON parameters by their own `from_json`.
template <class T>
inline constexpr bool has_typed_decoder = ArgumentGroup<T> || TaggedRecord<T>;
template <class T>
inline constexpr bool has_typed_decoder<std::vector<T>> = has_typed_decoder<T>;

// A JSON parameter read into `value`; throws with the reader's message.
template <class T>
void read_json_parameter(const std::string& text, T& value) {
    if constexpr (has_typed_decoder<T>) {
        Result<T> decoded = decode_json<T>(text);
        if (!decoded) throw std::runtime_error(decoded.error().detail);
        value = std::move(decoded.value());
    } else {
        value = Json::parse(text).template get<T>();
    }
}

template <class Request>
std::vector<Param> request_params() {
    std::vector<Param> params;
    for_each_parameter<Request>([&](const std::string& name, const auto& field, const auto&) {
        params.push_back({name, field.defaults_to_none});
    });
    return params;
}

// Fills `request` from the bound arguments; false with a Python error set at
// the first argument that does not convert. Throws nlohmann's error for a
// JSON parameter that does not read.
template <class Request>
bool fill_request(const EntryPoint& entry, std::span<PyObject* const> slots, Request& request) {
    apply_fixed_fields(request);
    std::size_t index = 0;
    bool converted = true;
    std::vector<std::function<void()>> json_reads;
    for_each_parameter<Request>([&](const std::string&, const auto& field, const auto& access) {
        if (!converted) return;
        const ArgumentContext at{entry.name, entry.params[index].name.c_str(), field.required};
        PyObject* value = slots[index++];
        auto& member = access(request);
        using Member = std::decay_t<decltype(member)>;
        if constexpr (is_json_value<Member>) {
            std::string text;
            converted = convert(at, value, text);
            json_reads.push_back([&member, text = std::move(text)] { read_json_parameter(text, member.value); });
        } else {
            converted = convert(at, value, member);
        }
    });
    if (!converted) return false;
    for (const auto& read : json_reads) read();
    return true;
}

// The core's record for `request` as JSON text, made without the
// interpreter lock: neither step touches a Python object.
template <class Record, class Request, class Core>
Result<JsonText> run_released(Core core, const Request& request) {
    ReleasedInterpreterLock released;
    Result<Record> result = core(request);
    if (!result) return result.error();
    return record_json_text(result.value());
}

// The request type a core function takes for `Request`: its `core_request`
// (the base struct it derives from, which declares the alias), else itself.
template <class Request>
struct core_request_of {
    using type = Request;
};
template <class Request>
    requires requires { typename Request::core_request; }
struct core_request_of<Request> {
    using type = typename Request::core_request;
};

// The row of one entry point: its name, its request type and the core
// function that serves it.
template <class Request, class Record>
EntryPoint entry(const char* name, Result<Record> (*core)(const typename core_request_of<Request>::type&)) {
    return EntryPoint{name, request_params<Request>(), [core](const EntryPoint& self, std::span<PyObject* const> slots) {
                          return guard_call([&]() -> PyObject* {
                              Request request;
                              if (!fill_request(self, slots, request)) return nullptr;
                              return call_result(run_released<Record>(core, request));
                          });
                      }};
}

}  // namespace zandrel::python
