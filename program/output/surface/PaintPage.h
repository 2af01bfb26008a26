#pragma once

#include "Document.h"

class QPainter;

namespace folionix {

// Paints one page of the document (logical twips scaled to the painter's device). Serves the preview,
// the printer and the comparison of the PDF writer's pages with what the screen shows.
void paintPage(QPainter& painter, const Document& document, int pageIndex);

} // namespace folionix
