/*
 * Builds the program's icons from its own SVG resources and lets the desktop theme win where it
 * has one. initUiResources is called before each lookup.
 */
#include "AppIcons.h"

#include "UiResources.h"

namespace folionix {

QIcon themedIcon(const char* themeName, const char* fallback)
{
    initUiResources();
    const QString own = QStringLiteral(":/folionix/icons/%1.svg").arg(QLatin1String(fallback));
    return QIcon::fromTheme(QLatin1String(themeName), QIcon(own));
}

QIcon applicationIcon()
{
    initUiResources();
    return QIcon(QStringLiteral(":/folionix/icons/folionix.svg"));
}

} // namespace folionix
