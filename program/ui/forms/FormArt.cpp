#include "FormArt.h"

#include <Linkette.h>
#include <QBoxLayout>
#include <QFont>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QPainter>
#include <QPalette>
#include <utility>

namespace folionix::forms {

namespace {

// Text counts as light when it would be hard to read on the light background picture.
bool isLight(const QColor& colour)
{
    return colour.lightnessF() > 0.5;
}

// The device pixel ratio the widget is drawn at; a widget not yet on a screen takes the application's.
qreal ratioOf(const QWidget* widget)
{
    return widget->devicePixelRatioF();
}

} // namespace

QSize pictureSize(const QString& path)
{
    QImageReader reader(path);
    if (!reader.canRead())
        return {};
    const QSize size = reader.size();
    if (size.isValid())
        return size;
    // Some readers only learn the size by reading.
    return reader.read().size();
}

QPixmap renderPicture(const QString& path, const QSize& size, qreal ratio)
{
    if (size.isEmpty() || ratio <= 0)
        return {};
    QImageReader reader(path);
    if (!reader.canRead())
        return {};
    // Scaled by the reader, a vector picture is drawn afresh at the device size instead of being
    // blown up from its own size.
    reader.setScaledSize((QSizeF(size) * ratio).toSize());
    QImage image = reader.read();
    if (image.isNull())
        return {};
    QPixmap pixmap = QPixmap::fromImage(std::move(image));
    pixmap.setDevicePixelRatio(ratio);
    return pixmap;
}

PictureBox::PictureBox(const QString& path, QWidget* parent)
    : QWidget(parent), m_path(path), m_size(pictureSize(path))
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TranslucentBackground);
}

QSize PictureBox::sizeHint() const
{
    return m_size.isValid() ? m_size : QSize(0, 0);
}

void PictureBox::paintEvent(QPaintEvent*)
{
    if (isNull())
        return;
    const qreal ratio = ratioOf(this);
    if (m_cache.isNull() || m_cache.devicePixelRatio() != ratio ||
        m_cache.deviceIndependentSize() != QSizeF(size()))
        m_cache = renderPicture(m_path, size(), ratio);
    if (m_cache.isNull())
        return;
    QPainter painter(this);
    painter.drawPixmap(0, 0, m_cache);
}

QWidget* makeBanner(QWidget* parent, const QString& path)
{
    auto* picture = new PictureBox(path, parent);
    if (!picture->isNull()) {
        picture->setAccessibleName(QStringLiteral("Folionix"));
        return picture;
    }
    delete picture;
    auto* name = new QLabel(QStringLiteral("Folionix"), parent);
    QFont font = name->font();
    font.setBold(true);
    // Twice the desktop's size, whether it is given in points or in pixels.
    if (font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() * 2);
    else
        font.setPixelSize(font.pixelSize() * 2);
    name->setFont(font);
    name->setAlignment(Qt::AlignCenter);
    return name;
}

Backdrop::Backdrop(QString path) : m_path(std::move(path)), m_null(!pictureSize(m_path).isValid()) {}

void Backdrop::paint(QWidget* window, QPainter& painter)
{
    if (m_null)
        return;
    const qreal ratio = ratioOf(window);
    if (m_cache.isNull() || m_cache.devicePixelRatio() != ratio ||
        m_cache.deviceIndependentSize() != QSizeF(window->size()))
        m_cache = renderPicture(m_path, window->size(), ratio);
    if (!m_cache.isNull())
        painter.drawPixmap(0, 0, m_cache);
}

bool darkGround(const QWidget* window, const Backdrop& backdrop)
{
    return backdrop.isNull() && !isLight(window->palette().color(QPalette::Window));
}

void readableOnBackdrop(QWidget* widget, const Backdrop& backdrop)
{
    if (backdrop.isNull() || !isLight(widget->palette().color(QPalette::WindowText)))
        return;
    QPalette colours = widget->palette();
    colours.setColor(QPalette::WindowText, Qt::black);
    widget->setPalette(colours);
}

linkette::Linkette* addWebLink(QBoxLayout* layout, QWidget* window, const Backdrop& backdrop,
                               const WebLink& link)
{
    const bool dark = darkGround(window, backdrop);
    auto* heading = new QLabel(link.heading, window);
    heading->setObjectName(QLatin1String(link.headingName));
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    QPalette colours = heading->palette();
    colours.setColor(QPalette::WindowText, accentRed(dark));
    heading->setPalette(colours);
    heading->setAlignment(Qt::AlignCenter);

    auto* target = new linkette::Linkette(window);
    target->setObjectName(QLatin1String(link.linkName));
    // Shown as a link from the start: on a window this small nothing else tells the reader it is one.
    target->setHover(false);
    target->setBackStyle(linkette::Linkette::Transparent);
    target->setLinkColor(linkColour(dark));
    target->setURL(link.url);
    const int scheme = link.url.indexOf(QLatin1String(":"));
    QString caption = link.url.mid(scheme + 1);
    while (caption.startsWith(u'/'))
        caption.remove(0, 1);
    target->setCaption(caption);
    // The heading says what the address is; a screen reader hears both together.
    target->setAccessibleName(link.heading + QLatin1String(": ") + caption);
    heading->setBuddy(target);

    layout->addWidget(heading, 0, Qt::AlignHCenter);
    layout->addWidget(target, 0, Qt::AlignHCenter);
    return target;
}

QColor accentRed(bool dark)
{
    return dark ? QColor(255, 140, 140) : QColor(128, 0, 0);
}

QColor accentBlue(bool dark)
{
    return dark ? QColor(150, 180, 255) : QColor(0, 0, 128);
}

QColor linkColour(bool dark)
{
    return dark ? QColor(120, 170, 255) : QColor(0, 0, 238);
}

} // namespace folionix::forms
