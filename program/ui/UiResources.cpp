#include "UiResources.h"

#include <QtGlobal>

#ifdef FOLIONIX_HAVE_UI_RESOURCES
// Q_INIT_RESOURCE must be used outside any namespace.
static void registerFolionixResources()
{
    Q_INIT_RESOURCE(folionix);
}
#endif

namespace folionix {

void initUiResources()
{
#ifdef FOLIONIX_HAVE_UI_RESOURCES
    static const bool registered = [] {
        registerFolionixResources();
        return true;
    }();
    (void)registered;
#endif
}

} // namespace folionix
