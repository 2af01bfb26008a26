#include "SplashWindow.h"

#include <Linkette.h>
#include <WindowRoutines.h>

#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace folionix {

namespace {

// The banner's distance from the top edge: 150 twips.
constexpr int kBannerTop = 10;
// The window's designed width, 3510 twips; a larger desktop font widens it through the layout.
constexpr int kDesignedWidth = 234;

} // namespace

SplashWindow::SplashWindow(QWidget* parent) : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("frmSplash"));
    setWindowTitle(ProgramTitle());

    auto* layout = new QVBoxLayout(this);
    const int side = fontMetrics().averageCharWidth() * 2;
    layout->setContentsMargins(side, kBannerTop, side, fontMetrics().height());
    layout->setSpacing(fontMetrics().height() / 3);

    m_banner = forms::makeBanner(this);
    m_banner->setObjectName(QStringLiteral("imgApplicationNAme"));
    layout->addWidget(m_banner, 0, Qt::AlignHCenter | Qt::AlignTop);
    layout->addSpacing(fontMetrics().height());

    m_notice = new QLabel(QStringLiteral("This program is protected by copyright law.\n"
                                         "Unauthorised copying or distribution may be prosecuted."),
                          this);
    m_notice->setObjectName(QStringLiteral("lblNotice"));
    m_notice->setWordWrap(true);
    m_notice->setAlignment(Qt::AlignCenter);
    m_notice->setAttribute(Qt::WA_TranslucentBackground);
    forms::readableOnBackdrop(m_notice, m_backdrop);
    layout->addWidget(m_notice);
    layout->addStretch(1);

    m_webLink = forms::addWebLink(layout, this, m_backdrop,
                                  {QStringLiteral("Internet"), WebSite, "lblInternet", "hlkInternet"});
    layout->addSpacing(fontMetrics().height() / 2);
    m_mailLink = forms::addWebLink(layout, this, m_backdrop,
                                   {QStringLiteral("Email"), MailAddress, "lblEmail", "hlkEmail"});

    // The notice wraps within the designed width; only a wide desktop font makes the window wider.
    setMinimumWidth(qMax(kDesignedWidth, m_banner->sizeHint().width() + 2 * side));
    m_notice->setMinimumWidth(minimumWidth() - 2 * side);
}

SplashWindow::~SplashWindow() = default;

void SplashWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!testAttribute(Qt::WA_Resized))
        adjustSize();
    if (QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    // Raising and activating act on a mapped window, which it is once the show has gone through.
    QTimer::singleShot(0, this, [self = QPointer<SplashWindow>(this)] {
        if (!self || !self->isVisible())
            return;
        self->raise();
        ForceForegroundWindow(self);
    });
}

void SplashWindow::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    QPainter painter(this);
    m_backdrop.paint(this, painter);
    // Without a frame the window would melt into a light desktop; a thin edge sets it off.
    painter.setPen(palette().color(QPalette::Dark));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

} // namespace folionix
