#pragma once

#include "bordine_export.h"

#include <QByteArray>
#include <QFont>
#include <QString>
#include <QVariantMap>
#include <QWidget>
#include <exception>

class QLabel;
class QSettings;

namespace bordine {

// Raised by property accesses the frame refuses; the property keeps its old value.
struct BORDINE_EXPORT FrameError : std::exception
{
    FrameError(int number, QString source, QString description);
    const char* what() const noexcept override;

    int number;
    QString source;
    QString description;

private:
    QByteArray m_what;
};

// Groups the controls of a preference dialog under a bold caption such as "Fonts:". The caption
// sits at the top left, an etched rule runs from just after it to the right edge, and a second
// etched rule can close the group along the bottom edge. Controls placed in a layout set on the
// frame stay below the caption (and above the bottom rule).
class BORDINE_EXPORT Frame : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(int Alignment READ Alignment WRITE setAlignment NOTIFY PropertyChanged)
    Q_PROPERTY(QString Caption READ Caption WRITE setCaption NOTIFY PropertyChanged)
    Q_PROPERTY(QFont Font READ Font WRITE setFont NOTIFY PropertyChanged)
    Q_PROPERTY(
        bool BottomLineVisible READ BottomLineVisible WRITE setBottomLineVisible NOTIFY PropertyChanged)

public:
    enum Alignments
    {
        Left = 0,
        Right = 1,
        Centre = 2
    };
    Q_ENUM(Alignments)

    // Geometry is worked out in twips, a fixed 15 to the logical pixel, so that stored dialogs
    // keep their proportions whatever the screen.
    static constexpr int TwipsPerPixel = 15;

    // Where the parts go, in twips from the frame's top left corner. Each rule is a grey line
    // with a white one under it; the grey runs from StartX to EndX and so does the white.
    struct Layout
    {
        int titleLeft = 0;
        int titleTop = 0;
        int topRuleStartX = 0;
        int topRuleEndX = 0;
        int topRuleGreyY = 0;
        int topRuleWhiteY = 0;
        // False when the caption pushes the start of the rule past the right edge.
        bool topRuleVisible = true;
        int bottomRuleStartX = 0;
        int bottomRuleEndX = 0;
        int bottomRuleGreyY = 0;
        int bottomRuleWhiteY = 0;
        bool bottomRuleVisible = false;

        bool operator==(const Layout&) const = default;
    };

    explicit Frame(QWidget* parent = nullptr);
    ~Frame() override;

    // Throws FrameError 380 for values outside Left..Centre.
    int Alignment() const;
    void setAlignment(int alignment);
    QString Caption() const;
    void setCaption(const QString& caption);
    // The caption's font: until written, the container's font made bold. Hides QWidget::setFont
    // so that a write is reported; the controls inside keep the container's font.
    QFont Font() const;
    void setFont(const QFont& font);
    bool BottomLineVisible() const;
    void setBottomLineVisible(bool visible);
    // Stored dialogs rely on the bottom rule being fixed when the dialog is designed: asked for
    // while running, it always throws FrameError 393 and changes nothing.
    bool BottomLineVisibleAtRunTime() const;

    // The geometry of the last layout. Layout runs on every resize and after every caption
    // change, not after a font or alignment change: the rule follows those at the next resize.
    Layout layoutTwips() const;

    // Writes only what differs from a new frame ("Alignment", "Caption", "Font",
    // "BottomLineVisible"); Font only when the caption's font is not the inherited bold one.
    void WriteProperties(QVariantMap& bag) const;
    // Missing names, and an out-of-range alignment, take the defaults of a new frame. Loading is
    // not a write: it raises no PropertyChanged.
    void ReadProperties(const QVariantMap& bag);
    // The same on the current group of settings; names not written are removed from the group.
    void WriteSettings(QSettings& settings) const;
    void ReadSettings(const QSettings& settings);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void PropertyChanged(const QString& name);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QFont inheritedTitleFont() const;
    void applyAlignment(int alignment);
    void fitTitle();
    void runLayout();
    QSize withCaption(const QSize& contents) const;

    QLabel* m_title = nullptr;
    Layout m_layout;
    int m_alignment = Left;
    bool m_bottomLineVisible = false;
};

} // namespace bordine
