// folionix-preferences-bench [CHANGES]: how long a change in a preference dialog takes to reach its
// sample page on screen. Over CHANGES changes (default 100) of each kind, from the change in the
// control until the sample is drawn again and painted, prints the median and the worst. Not run by
// ctest.
#include <DataFiles.h>
#include <ErrorTrace.h>
#include <FontSetup.h>
#include <LanguagePreferences.h>
#include <Options.h>
#include <PageLayoutPreferences.h>
#include <PageView.h>
#include <TagFiles.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QElapsedTimer>
#include <QSpinBox>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace folionix;

namespace {

// Makes the change numbered i, then waits for the sample as the user would see it: the events
// handled until the dialog has drawn its sample again and the page view has painted it.
void measure(const char* what, PreferenceDialog& dialog, int changes, const std::function<void(int)>& change)
{
    std::vector<double> times;
    for (int i = 0; i < changes; ++i) {
        const int drawn = dialog.samplesDrawn();
        QElapsedTimer clock;
        clock.start();
        change(i);
        while (dialog.samplesDrawn() == drawn && clock.elapsed() < 5000)
            QCoreApplication::processEvents();
        dialog.sampleView()->viewport()->repaint();
        times.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    std::printf("%-40s median %6.1f ms   worst %6.1f ms   (%d changes)\n", what, times[times.size() / 2],
                times.back(), changes);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const int changes = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100;
    mendwick::App().EXEName = QStringLiteral("Folionix");
    registerFontSubstitutions();
    Options().ApplyDefaults(DefaultScreenTwips());
    Options().Device = QStringLiteral("PDF");
    LoadLanguageFiles();

    PageLayoutPreferences layout;
    layout.showDialog();
    layout.flushPreview();
    auto* columns = layout.findChild<QSpinBox*>(QStringLiteral("txtcolumns"));
    measure("page layout: columns 1, 2, 3", layout, changes,
            [&](int i) { columns->setValue(1 + (i + 1) % 3); });
    auto* margin = layout.findChild<QDoubleSpinBox*>(QStringLiteral("txtMargins2"));
    measure("page layout: left margin", layout, changes,
            [&](int i) { margin->setValue(0.51 + 0.01 * (i % 50)); });
    auto* header = layout.findChild<QComboBox*>(QStringLiteral("cmbHeaderCentre"));
    measure("page layout: header text typed", layout, changes,
            [&](int i) { header->setEditText(QStringLiteral("Draft ") + QString::number(i)); });
    layout.hide();

    LanguagePreferences language;
    language.showDialog();
    language.flushPreview();
    auto* size = language.findChild<QComboBox*>(QStringLiteral("cboFontSize"));
    measure("language: font size", language, changes, [&](int i) { size->setCurrentIndex(1 + i % 6); });
    auto* numbers = language.findChild<QCheckBox*>(QStringLiteral("chkLineNumbersRequired"));
    measure("language: line numbers on and off", language, changes, [&](int) { numbers->click(); });
    return 0;
}
