#include "window/window_resources.h"

#include <QtGlobal>

// Q_INIT_RESOURCE cannot be used inside a namespace.
static void registerWindowResources()
{
    Q_INIT_RESOURCE(window);
    Q_INIT_RESOURCE(icons);
}

namespace druvenke {

void initWindowResources()
{
    static const bool registered = (registerWindowResources(), true);
    Q_UNUSED(registered);
}

}  // namespace druvenke
