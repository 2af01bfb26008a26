#pragma once

#include "FormArt.h"

#include <QWidget>

class QLabel;

namespace linkette {
class Linkette;
}

namespace folionix {

// The window shown while the program starts: the name banner, a notice against unauthorised copying,
// and links to the maker's web site and mail address. It has no frame and no task bar entry, and it
// stays until the start-up routine closes it; clicks do not close it, so its links stay usable.
class SplashWindow : public QWidget
{
    Q_OBJECT

public:
    static inline const QString WebSite = QStringLiteral("https://www.quorvane.com/folionix");
    static inline const QString MailAddress = QStringLiteral("mailto:folionix@quorvane.com");

    explicit SplashWindow(QWidget* parent = nullptr);
    ~SplashWindow() override;

    QWidget* banner() const { return m_banner; }
    QLabel* notice() const { return m_notice; }
    linkette::Linkette* webLink() const { return m_webLink; }
    linkette::Linkette* mailLink() const { return m_mailLink; }

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    forms::Backdrop m_backdrop;
    QWidget* m_banner = nullptr;
    QLabel* m_notice = nullptr;
    linkette::Linkette* m_webLink = nullptr;
    linkette::Linkette* m_mailLink = nullptr;
};

} // namespace folionix
