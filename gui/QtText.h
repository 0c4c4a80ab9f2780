#pragma once
// The core's texts (UTF-8 bytes) as Qt strings.

#include <QString>
#include <string_view>

namespace pelnatro {

// text, read as UTF-8.
inline QString Q(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace pelnatro
