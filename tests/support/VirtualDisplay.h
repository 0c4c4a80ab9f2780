#pragma once
// An X server of a test's own: Xvfb (1280x800, 24 bits) on the first free display it finds,
// ended with the object.

#include <sys/types.h>

#include <string>

#include "support/TestSupport.h"

namespace pelnatro::test {

class VirtualDisplay {
public:
    // Starts Xvfb and waits until it serves. Throws std::runtime_error when it cannot start.
    VirtualDisplay();
    ~VirtualDisplay();
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    // The display's name, ":N".
    const std::string& Name() const { return name_; }

private:
    TempDir dir_;
    pid_t pid_ = -1;
    std::string name_;
};

}  // namespace pelnatro::test
