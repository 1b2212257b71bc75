#include "json_output.hpp"

namespace zandrel {

std::string to_pretty_json(const Json& value) { return value.dump(2); }

}  // namespace zandrel
