// preference-shots DIR: shows both preference dialogs with the shipped settings, tag profiles and
// sample page, and saves each tab as DIR/<dialog>-<tab>.png. For looking at the dialogs on any
// display and scale (QT_SCALE_FACTOR); it is no part of the program.
#include "LanguagePreferences.h"
#include "PageLayoutPreferences.h"

#include <DataFiles.h>
#include <ErrorTrace.h>
#include <FontSetup.h>
#include <Options.h>
#include <TagFiles.h>

#include <QApplication>
#include <QDir>
#include <QTabWidget>
#include <QTest>
#include <cstdio>

namespace {

void shoot(folionix::PreferenceDialog& dialog, const QString& dir, const QString& name)
{
    dialog.showDialog();
    dialog.flushPreview();
    QTest::qWait(200);
    for (int tab = 0; tab < dialog.tabs()->count(); ++tab) {
        dialog.tabs()->setCurrentIndex(tab);
        dialog.flushPreview();
        QTest::qWait(100);
        const QString file = QDir(dir).filePath(QStringLiteral("%1-%2.png").arg(name).arg(tab));
        if (!dialog.grab().save(file))
            std::fprintf(stderr, "preference-shots: cannot write %s\n", qPrintable(file));
    }
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: preference-shots DIR\n");
        return 2;
    }
    const QString dir = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(dir);
    mendwick::App().EXEName = QStringLiteral("Folionix");
    folionix::registerFontSubstitutions();
    folionix::Options().ApplyDefaults(folionix::DefaultScreenTwips());
    folionix::Options().Device = QStringLiteral("PDF");
    folionix::LoadLanguageFiles();
    folionix::PageLayoutPreferences layout;
    shoot(layout, dir, QStringLiteral("layout"));
    layout.hide();
    folionix::LanguagePreferences language;
    shoot(language, dir, QStringLiteral("language"));
    return 0;
}
