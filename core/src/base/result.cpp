/*
 * Turns a ZandrelError into its display text: the fixed prefix for its kind, followed by the
 * detail.
 */
#include "result.hpp"

namespace zandrel {

std::string ZandrelError::display() const {
    switch (kind) {
        case ErrorKind::Io: return "io error: " + detail;
        case ErrorKind::Zip: return "zip error: " + detail;
        case ErrorKind::Xml: return "xml error: " + detail;
        case ErrorKind::XmlText: return "xml text decode error: " + detail;
        case ErrorKind::InvalidInput: return "invalid input: " + detail;
    }
    // Reached only for a kind outside the enumeration, such as one cast from an integer; the
    // detail then stands alone.
    return detail;
}

}  // namespace zandrel
