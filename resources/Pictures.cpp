#include "resources/Pictures.h"

#include <QtGlobal>

// The pictures are compiled into a static library; naming their registration here makes
// the linker keep them in every program that uses a picture.
static void RegisterPelnatroResource() {
    Q_INIT_RESOURCE(pelnatro);
}

namespace pelnatro::pictures {

void Register() {
    static const bool registered = (RegisterPelnatroResource(), true);
    (void)registered;
}

}  // namespace pelnatro::pictures
