#pragma once

#include "FormArt.h"

#include <QDialog>

class QLabel;
class QPushButton;

namespace linkette {
class Linkette;
}

namespace folionix {

// The About box: the name banner, the program's full version, and links to the maker's web site and
// support mail address. The main window shows it with ShowForm(about, mainWindow); OK, Escape and the
// close box end it.
class AboutBox : public QDialog
{
    Q_OBJECT

public:
    static inline const QString WebSite = QStringLiteral("https://www.quorvane.com/folionix");
    static inline const QString SupportAddress = QStringLiteral("mailto:support@quorvane.com");

    explicit AboutBox(QWidget* parent = nullptr);
    ~AboutBox() override;

    // "Version " and the major, minor and revision numbers of the tracer's application object.
    static QString versionText();

    QWidget* banner() const { return m_banner; }
    QLabel* productVersion() const { return m_productVersion; }
    linkette::Linkette* webLink() const { return m_webLink; }
    linkette::Linkette* mailLink() const { return m_mailLink; }
    QPushButton* okButton() const { return m_ok; }

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void load();

    forms::Backdrop m_backdrop;
    QWidget* m_banner = nullptr;
    QLabel* m_productVersion = nullptr;
    linkette::Linkette* m_webLink = nullptr;
    linkette::Linkette* m_mailLink = nullptr;
    QPushButton* m_ok = nullptr;
};

} // namespace folionix
