/*
 * Installs a Qt accessibility factory that wraps each Frame widget in a FrameAccessible with the
 * Grouping role, whose name is the trimmed caption unless the program set an accessible name.
 * Until install runs, Frames get no such interface; the function-local static means the factory is
 * registered only once.
 */
#include "FrameAccessible.h"

#include "Frame.h"

namespace bordine {

namespace {

QAccessibleInterface* frameFactory(const QString& className, QObject* object)
{
    if (className == QLatin1String(Frame::staticMetaObject.className()) && object->isWidgetType())
        return new FrameAccessible(static_cast<Frame*>(object));
    return nullptr;
}

} // namespace

FrameAccessible::FrameAccessible(Frame* frame) : QAccessibleWidget(frame, QAccessible::Grouping) {}

QString FrameAccessible::text(QAccessible::Text t) const
{
    // A name the program gave explicitly wins; otherwise the caption is the name.
    if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
        return static_cast<const Frame*>(widget())->Caption().trimmed();
    return QAccessibleWidget::text(t);
}

void FrameAccessible::install()
{
    static const bool installed = [] {
        QAccessible::installFactory(frameFactory);
        return true;
    }();
    (void)installed;
}

} // namespace bordine
