// What the package writer's tests share: entry names in order, and putting a
// written package in place as an operation does once its record is built.
#pragma once

#include <string>
#include <vector>

#include "package_writer.hpp"
#include "zip_reader.hpp"

namespace zandrel::testing {

inline std::vector<std::string> names_of(const ZipReader& reader) {
    std::vector<std::string> names;
    for (std::size_t i = 0; i < reader.entry_count(); ++i) names.push_back(reader.entry(i).name);
    return names;
}

inline Result<PackageFacts> committed(Result<WrittenPackage> written) {
    if (!written) return written.error();
    ZANDREL_CHECK(written->output.commit());
    return written->facts;
}

}  // namespace zandrel::testing
