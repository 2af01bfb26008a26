#pragma once

#include <QIcon>

namespace folionix {

// The desktop's icon of that name, or ours (":/folionix/icons/<fallback>.svg") where the icon
// theme has none, so the windows look right with and without an icon theme.
QIcon themedIcon(const char* themeName, const char* fallback);

// The application's own icon, also every window's.
QIcon applicationIcon();

} // namespace folionix
