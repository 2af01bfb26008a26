#pragma once

namespace folionix {

// Registers the windows' pictures and icons (":/folionix/..."). They are compiled into a static
// library, so a program or test that shows the windows calls this once before using them.
void initUiResources();

} // namespace folionix
