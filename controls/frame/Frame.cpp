#include "Frame.h"

#include "FrameAccessible.h"

#include <QAccessible>
#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QResizeEvent>
#include <QSettings>
#include <array>
#include <utility>

namespace bordine {

namespace {

constexpr int kIllegalPropertyValue = 380;
constexpr int kGetOnlyAtDesignTime = 393;

const QString kDefaultCaption = QStringLiteral("Caption");
const std::array<QString, 4> kStoredNames = {QStringLiteral("Alignment"), QStringLiteral("Caption"),
                                             QStringLiteral("Font"), QStringLiteral("BottomLineVisible")};

// All distances of the drawing, in twips.
constexpr int kTitleIndent = 50;
constexpr int kRuleGap = 100;       // between the caption and the start of the top rule
constexpr int kRuleRaise = 10;      // the top rule sits this much above the caption's middle
constexpr int kWhiteBelowGrey = 20; // the white line under the grey one gives the etched look
constexpr int kBottomGreyUp = 50;   // from the bottom edge to the bottom rule's grey line
constexpr int kBottomWhiteUp = kBottomGreyUp - kWhiteBelowGrey;

int toPixels(int twips)
{
    return qRound(double(twips) / Frame::TwipsPerPixel);
}

int toTwips(int pixels)
{
    return pixels * Frame::TwipsPerPixel;
}

// Whole pixels that keep the controls inside clear of the bottom rule.
constexpr int kBottomRuleMargin = (kBottomGreyUp + Frame::TwipsPerPixel - 1) / Frame::TwipsPerPixel;

bool isAlignment(int value)
{
    return value >= Frame::Left && value <= Frame::Centre;
}

Qt::Alignment toQt(int alignment)
{
    switch (alignment) {
    case Frame::Right:
        return Qt::AlignRight | Qt::AlignVCenter;
    case Frame::Centre:
        return Qt::AlignHCenter | Qt::AlignVCenter;
    default:
        return Qt::AlignLeft | Qt::AlignVCenter;
    }
}

// Only the weight is set, so the rest keeps following the container's font.
QFont boldOnly()
{
    QFont font;
    font.setBold(true);
    return font;
}

template <typename T> T stored(const QVariantMap& bag, const QString& name, const T& fallback)
{
    const auto it = bag.constFind(name);
    if (it == bag.cend() || !it->isValid() || !it->canConvert<T>())
        return fallback;
    return it->value<T>();
}

} // namespace

FrameError::FrameError(int number, QString source, QString description)
    : number(number), source(std::move(source)), description(std::move(description)),
      m_what((this->source + QStringLiteral(": ") + this->description).toUtf8())
{}

const char* FrameError::what() const noexcept
{
    return m_what.constData();
}

Frame::Frame(QWidget* parent) : QWidget(parent), m_title(new QLabel(this))
{
    FrameAccessible::install();
    m_title->setObjectName(QStringLiteral("Title"));
    m_title->setTextFormat(Qt::PlainText);
    m_title->setText(kDefaultCaption);
    m_title->setFont(boldOnly());
    applyAlignment(Left);
    // The controls of the group lie around the rules; painting a background would hide
    // whatever the dialog draws behind the frame.
    setAutoFillBackground(false);
    fitTitle();
    runLayout();
}

Frame::~Frame() = default;

int Frame::Alignment() const
{
    return m_alignment;
}

void Frame::setAlignment(int alignment)
{
    if (!isAlignment(alignment))
        throw FrameError(kIllegalPropertyValue, QStringLiteral("Frame.Alignment"),
                         QStringLiteral("Illegal Property Value"));
    applyAlignment(alignment);
    emit PropertyChanged(QStringLiteral("Alignment"));
}

QString Frame::Caption() const
{
    return m_title->text();
}

void Frame::setCaption(const QString& caption)
{
    m_title->setText(caption);
    fitTitle();
    runLayout();
    if (QAccessible::isActive()) {
        QAccessibleEvent event(this, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&event);
    }
    emit PropertyChanged(QStringLiteral("Caption"));
}

QFont Frame::Font() const
{
    return m_title->font();
}

void Frame::setFont(const QFont& font)
{
    m_title->setFont(font);
    fitTitle();
    emit PropertyChanged(QStringLiteral("Font"));
}

bool Frame::BottomLineVisible() const
{
    return m_bottomLineVisible;
}

void Frame::setBottomLineVisible(bool visible)
{
    m_bottomLineVisible = visible;
    m_layout.bottomRuleVisible = visible;
    fitTitle();
    update();
    emit PropertyChanged(QStringLiteral("BottomLineVisible"));
}

bool Frame::BottomLineVisibleAtRunTime() const
{
    throw FrameError(kGetOnlyAtDesignTime, QStringLiteral("Frame.BottomLineVisible"),
                     QStringLiteral("Can be read only at design time"));
}

Frame::Layout Frame::layoutTwips() const
{
    return m_layout;
}

void Frame::WriteProperties(QVariantMap& bag) const
{
    if (m_alignment != Left)
        bag.insert(QStringLiteral("Alignment"), m_alignment);
    if (Caption() != kDefaultCaption)
        bag.insert(QStringLiteral("Caption"), Caption());
    if (Font() != inheritedTitleFont())
        bag.insert(QStringLiteral("Font"), QVariant::fromValue(Font()));
    if (m_bottomLineVisible)
        bag.insert(QStringLiteral("BottomLineVisible"), true);
}

void Frame::ReadProperties(const QVariantMap& bag)
{
    const int alignment = stored(bag, QStringLiteral("Alignment"), int(Left));
    applyAlignment(isAlignment(alignment) ? alignment : Left);
    m_title->setText(stored(bag, QStringLiteral("Caption"), kDefaultCaption));
    m_title->setFont(stored(bag, QStringLiteral("Font"), boldOnly()));
    m_bottomLineVisible = stored(bag, QStringLiteral("BottomLineVisible"), false);
    fitTitle();
    runLayout();
}

void Frame::WriteSettings(QSettings& settings) const
{
    QVariantMap bag;
    WriteProperties(bag);
    // A default left from an earlier save would otherwise come back on the next load.
    for (const QString& name : kStoredNames) {
        if (bag.contains(name))
            settings.setValue(name, bag.value(name));
        else
            settings.remove(name);
    }
}

void Frame::ReadSettings(const QSettings& settings)
{
    QVariantMap bag;
    for (const QString& name : kStoredNames) {
        if (settings.contains(name))
            bag.insert(name, settings.value(name));
    }
    ReadProperties(bag);
}

QSize Frame::sizeHint() const
{
    return withCaption(QWidget::sizeHint());
}

QSize Frame::minimumSizeHint() const
{
    return withCaption(QWidget::minimumSizeHint());
}

void Frame::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, false);
    const QColor grey = palette().color(QPalette::Dark);
    const QColor white = palette().color(QPalette::Light);
    // Whole logical pixels, one row each, stay sharp at any device pixel ratio. The white row is
    // placed from the grey one, not rounded on its own, so the pair never parts or overlaps.
    const int whiteOffset = toPixels(kWhiteBelowGrey);
    const auto drawRule = [&](int startX, int endX, int greyY) {
        const int left = toPixels(startX);
        const int right = qMin(toPixels(endX), width());
        if (left >= right)
            return;
        const int y = toPixels(greyY);
        painter.fillRect(QRect(left, y, right - left, 1), grey);
        painter.fillRect(QRect(left, y + whiteOffset, right - left, 1), white);
    };
    if (m_layout.topRuleVisible)
        drawRule(m_layout.topRuleStartX, m_layout.topRuleEndX, m_layout.topRuleGreyY);
    if (m_layout.bottomRuleVisible)
        drawRule(m_layout.bottomRuleStartX, m_layout.bottomRuleEndX, m_layout.bottomRuleGreyY);
}

void Frame::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // New contents margins come with a resize event of an unchanged size; that is no resize, and
    // the rule must stay put after a font change until the frame really is resized.
    if (event->size() != event->oldSize())
        runLayout();
}

void Frame::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // A container's new font reaches an inherited caption font; the caption keeps fitting its
    // text, while the rule waits for the next resize as it does for a written font.
    if (event->type() == QEvent::FontChange)
        fitTitle();
}

QFont Frame::inheritedTitleFont() const
{
    QFont font = QWidget::font();
    font.setBold(true);
    return font;
}

void Frame::applyAlignment(int alignment)
{
    m_alignment = alignment;
    m_title->setAlignment(toQt(alignment));
}

void Frame::fitTitle()
{
    m_title->adjustSize();
    // The caption band and, when shown, the bottom rule are no place for the controls inside.
    setContentsMargins(0, m_title->y() + m_title->height(), 0, m_bottomLineVisible ? kBottomRuleMargin : 0);
    updateGeometry();
    update();
}

void Frame::runLayout()
{
    const int width = toTwips(QWidget::width());
    const int height = toTwips(QWidget::height());
    const bool empty = Caption().trimmed().isEmpty();

    Layout layout;
    layout.titleLeft = empty ? 0 : kTitleIndent;
    layout.titleTop = 0;
    m_title->move(toPixels(layout.titleLeft), toPixels(layout.titleTop));

    layout.topRuleStartX = empty ? 0 : layout.titleLeft + toTwips(m_title->width()) + kRuleGap;
    // Reaching past the right edge by the start keeps the rule whole however it is shifted.
    layout.topRuleEndX = width + layout.topRuleStartX;
    layout.topRuleGreyY = (layout.titleTop + toTwips(m_title->height())) / 2 - kRuleRaise;
    layout.topRuleWhiteY = layout.topRuleGreyY + kWhiteBelowGrey;
    layout.topRuleVisible = layout.topRuleStartX < width;

    layout.bottomRuleStartX = 0;
    layout.bottomRuleEndX = width;
    layout.bottomRuleGreyY = height - kBottomGreyUp;
    layout.bottomRuleWhiteY = height - kBottomWhiteUp;
    layout.bottomRuleVisible = m_bottomLineVisible;

    m_layout = layout;
    update();
}

QSize Frame::withCaption(const QSize& contents) const
{
    const QMargins margins = contentsMargins();
    const QSize hint = contents.isValid() ? contents : QSize(0, margins.top() + margins.bottom());
    // Room for the caption and the gap before its rule, so a layout never clips the caption.
    const int captionWidth =
        Caption().trimmed().isEmpty() ? 0 : toPixels(kTitleIndent + toTwips(m_title->width()) + kRuleGap);
    return hint.expandedTo(QSize(captionWidth, 0));
}

} // namespace bordine
