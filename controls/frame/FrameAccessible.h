#pragma once

#include <QAccessibleWidget>

namespace bordine {

class Frame;

// Presents the frame to assistive technology as a grouping named by its caption, so the
// controls inside are announced as belonging to "Fonts:" or "Margins:".
class FrameAccessible : public QAccessibleWidget
{
public:
    explicit FrameAccessible(Frame* frame);

    QString text(QAccessible::Text t) const override;

    // Installs the factory once; later calls do nothing.
    static void install();
};

} // namespace bordine
