/*
 * Builds and runs the About dialog. The constructor stacks the banner, the bold version label, two
 * link blocks, a separator and OK in a fixed-size vertical layout, then calls load(). load() fills
 * in the version, the caption and the title-bar menu under an error trace. m_backdrop is consulted
 * for text colours while building and painted in paintEvent. showEvent asks again for the
 * foreground once showing has finished.
 */
#include "AboutBox.h"

#include <ErrorTrace.h>
#include <Linkette.h>
#include <WindowRoutines.h>

#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace folionix {

namespace {

// The banner's distance from the top edge: 150 twips.
constexpr int kBannerTop = 10;
// The box's designed width, 3735 twips; a larger desktop font widens it through the layout.
constexpr int kDesignedWidth = 249;

} // namespace

AboutBox::AboutBox(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("frmAbout"));

    auto* layout = new QVBoxLayout(this);
    // Margins follow the desktop font: an average character width of 7 pixels gives 14-pixel side
    // margins.
    const int side = fontMetrics().averageCharWidth() * 2;
    layout->setContentsMargins(side, kBannerTop, side, side);
    layout->setSpacing(fontMetrics().height() / 3);
    // The dialog takes exactly the layout's size hint, so the user cannot resize it and a larger
    // font grows it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    m_banner = forms::makeBanner(this);
    m_banner->setObjectName(QStringLiteral("imgApplicationName"));
    layout->addWidget(m_banner, 0, Qt::AlignHCenter | Qt::AlignTop);
    layout->addSpacing(fontMetrics().height() / 2);

    m_productVersion = new QLabel(QStringLiteral("Version"), this);
    m_productVersion->setObjectName(QStringLiteral("lblProductVersion"));
    m_productVersion->setAlignment(Qt::AlignCenter);
    QFont font = m_productVersion->font();
    font.setBold(true);
    // A little larger than the text around it, in the desktop's own face.
    if (font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() * 1.2);
    else
        font.setPixelSize(qRound(font.pixelSize() * 1.2));
    m_productVersion->setFont(font);
    QPalette colours = m_productVersion->palette();
    // darkGround is true only when there is no backdrop picture and the window colour is dark; the
    // lighter blue is then used.
    colours.setColor(QPalette::WindowText, forms::accentBlue(forms::darkGround(this, m_backdrop)));
    m_productVersion->setPalette(colours);
    layout->addWidget(m_productVersion);
    layout->addSpacing(fontMetrics().height());
    layout->addStretch(1);

    m_webLink = forms::addWebLink(layout, this, m_backdrop,
                                  {QStringLiteral("Internet"), WebSite, "lblInternet", "hlkInternet"});
    layout->addSpacing(fontMetrics().height() / 2);
    m_mailLink = forms::addWebLink(layout, this, m_backdrop,
                                   {QStringLiteral("Email"), SupportAddress, "lblEmail", "hlkEmail"});
    layout->addSpacing(fontMetrics().height() / 2);

    auto* line = new QFrame(this);
    line->setObjectName(QStringLiteral("linSeparator"));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    layout->addWidget(line);

    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setObjectName(QStringLiteral("cmdOK"));
    m_ok->setDefault(true);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(m_ok, 0, Qt::AlignHCenter);

    // Example: a 300-pixel banner with 14-pixel sides gives 328. The separator's minimum width,
    // 328 minus 28, is what widens the fixed-size layout.
    const int width = qMax(kDesignedWidth, m_banner->sizeHint().width() + 2 * side);
    line->setMinimumWidth(width - 2 * side);
    // Enter and Space close the box; the links are a Tab away.
    m_ok->setFocus();

    // Runs last because it writes into m_productVersion, which must already exist.
    load();
}

AboutBox::~AboutBox() = default;

QString AboutBox::versionText()
{
    const mendwick::AppInfo& app = mendwick::App();
    return QStringLiteral("Version %1.%2.%3").arg(app.Major).arg(app.Minor).arg(app.Revision);
}

void AboutBox::load()
{
    mendwick::ErrorTrace trace("frmAbout", "Form_Load");
    mendwick::Guard(trace, [&] {
        trace.Stage("Show the version");
        m_productVersion->setText(versionText());
        trace.Stage("Set the caption");
        ShowCaption(this);
        trace.Stage("Add the system menu");
        AddSystemMenu(this);
    });
}

void AboutBox::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Shown on its own rather than through ShowForm, the box still comes to the front.
    QTimer::singleShot(0, this, [self = QPointer<AboutBox>(this)] {
        if (self && self->isVisible())
            ForceForegroundWindow(self);
    });
}

void AboutBox::paintEvent(QPaintEvent* event)
{
    QDialog::paintEvent(event);
    // Drawn after QDialog's own painting, so the picture covers the plain background while child
    // widgets still paint over it.
    QPainter painter(this);
    m_backdrop.paint(this, painter);
}

} // namespace folionix
