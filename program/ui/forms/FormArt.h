#pragma once

#include <QColor>
#include <QPixmap>
#include <QSize>
#include <QString>
#include <QWidget>

class QBoxLayout;
class QPainter;

namespace linkette {
class Linkette;
}

// Pictures and colours shared by the splash window and the About box. Pictures are drawn from their
// files at the screen's device pixel ratio, so vector art stays sharp on scaled screens; a picture
// that cannot be read (not bundled yet, or no reader for its format installed) is simply absent.
namespace folionix::forms {

inline const QString kBannerPicture = QStringLiteral(":/folionix/pictures/banner.svg");
inline const QString kBackgroundPicture = QStringLiteral(":/folionix/pictures/background.svg");

// The picture's own size in logical pixels; invalid when it cannot be read.
QSize pictureSize(const QString& path);

// The picture drawn to fill size logical pixels at ratio device pixels each; null when it cannot be read.
QPixmap renderPicture(const QString& path, const QSize& size, qreal ratio);

// A picture at its own size, as an image control shows it.
class PictureBox : public QWidget
{
    Q_OBJECT

public:
    PictureBox(const QString& path, QWidget* parent = nullptr);

    bool isNull() const { return !m_size.isValid(); }
    QString path() const { return m_path; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_path;
    QSize m_size;
    QPixmap m_cache;
};

// The program's name banner: the picture when it can be read, else the name in large bold type, so
// the window never opens with a hole at the top.
QWidget* makeBanner(QWidget* parent, const QString& path = kBannerPicture);

// A window's background picture, stretched over the whole window.
class Backdrop
{
public:
    explicit Backdrop(QString path = kBackgroundPicture);

    bool isNull() const { return m_null; }
    // Paints the picture over the window's own colour; does nothing when there is no picture.
    void paint(QWidget* window, QPainter& painter);

private:
    QString m_path;
    bool m_null = true;
    QPixmap m_cache;
};

// True when text on window sits on a dark ground: the window's colour when there is no picture.
// The background picture is a light one.
bool darkGround(const QWidget* window, const Backdrop& backdrop);

// Makes a label's text dark-on-light readable against the picture even under a dark desktop theme.
void readableOnBackdrop(QWidget* widget, const Backdrop& backdrop);

// A heading such as "Internet" in the accent red above a link that opens url. The link shows the
// address without its scheme.
struct WebLink
{
    QString heading;
    QString url;
    const char* headingName;
    const char* linkName;
};
linkette::Linkette* addWebLink(QBoxLayout* layout, QWidget* window, const Backdrop& backdrop,
                               const WebLink& link);

// The accent colours of the notices: deep tones on a light ground, lighter tones of the same hue on
// a dark one, so the contrast holds with any theme.
QColor accentRed(bool dark);
QColor accentBlue(bool dark);
QColor linkColour(bool dark);

} // namespace folionix::forms
