// Shows a colour picker of each look, two captioned frames with controls in them and a link label.
//   controls-demo [--open-palette] [--screenshot FILE] [--dark]
// --open-palette opens the first picker's palette once the window is up; --screenshot grabs the
// whole screen into FILE a moment later and quits.
#include "ColorPicker.h"
#include "Frame.h"
#include "Linkette.h"

#include <QApplication>
#include <QCheckBox>
#include <QCommandLineParser>
#include <QFormLayout>
#include <QLabel>
#include <QPixmap>
#include <QScreen>
#include <QStyleFactory>
#include <QTimer>
#include <QVBoxLayout>
#include <cstdio>

namespace {

// A fixed dark palette for --dark, applied together with Fusion, which paints from palette roles.
QPalette darkPalette()
{
    QPalette p;
    p.setColor(QPalette::Window, QColor(0x2b, 0x2b, 0x2b));
    p.setColor(QPalette::WindowText, QColor(0xe0, 0xe0, 0xe0));
    p.setColor(QPalette::Base, QColor(0x1e, 0x1e, 0x1e));
    p.setColor(QPalette::Text, QColor(0xe0, 0xe0, 0xe0));
    p.setColor(QPalette::Button, QColor(0x3a, 0x3a, 0x3a));
    p.setColor(QPalette::ButtonText, QColor(0xe0, 0xe0, 0xe0));
    p.setColor(QPalette::Light, QColor(0x5a, 0x5a, 0x5a));
    // Light, Midlight, Dark and Shadow are the roles drawEdge shades its rings with, and Frame's
    // rules read Dark and Light.
    p.setColor(QPalette::Midlight, QColor(0x4a, 0x4a, 0x4a));
    p.setColor(QPalette::Dark, QColor(0x1a, 0x1a, 0x1a));
    p.setColor(QPalette::Mid, QColor(0x30, 0x30, 0x30));
    p.setColor(QPalette::Shadow, QColor(0x0a, 0x0a, 0x0a));
    p.setColor(QPalette::Highlight, QColor(0x2a, 0x6f, 0xc9));
    // Colours set without a group apply to every group, so this line overrides only the greyed
    // text, which the Disabled Text system colour reads.
    p.setColor(QPalette::Disabled, QPalette::Text, QColor(0x80, 0x80, 0x80));
    return p;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("controls-demo"));
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption openPalette(QStringLiteral("open-palette"),
                                         QStringLiteral("Open the first palette."));
    const QCommandLineOption screenshot(QStringLiteral("screenshot"),
                                        QStringLiteral("Grab the screen into FILE and quit."),
                                        QStringLiteral("FILE"));
    const QCommandLineOption dark(QStringLiteral("dark"), QStringLiteral("Use a dark palette."));
    const QCommandLineOption report(
        QStringLiteral("report"), QStringLiteral("Print each picker's Click and colour on standard output."));
    // --report writes a line for each Click, plus the first picker's screen rectangle, to standard
    // output for a process reading it.
    parser.addOptions({openPalette, screenshot, dark, report});
    parser.process(app);
    if (parser.isSet(dark)) {
        // Fusion is set with the palette so the dark roles are what the widgets are painted with.
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        QApplication::setPalette(darkPalette());
    }

    QWidget window;
    window.setWindowTitle(QStringLiteral("Controls"));
    auto* outer = new QVBoxLayout(&window);

    auto* colours = new bordine::Frame;
    colours->setCaption(QStringLiteral("Colours:"));
    auto* form = new QFormLayout(colours);
    auto* text = new tintwell::ColorPicker;
    text->setObjectName(QStringLiteral("cpText"));
    text->setAccessibleName(QStringLiteral("Text colour"));
    // In 0x00BBGGRR, 0x800000 is blue 0x80 with no red or green.
    text->setColor(0x800000);
    auto* back = new tintwell::ColorPicker;
    back->setObjectName(QStringLiteral("cpBack"));
    back->setAccessibleName(QStringLiteral("Background colour"));
    back->setAppearance(tintwell::ColorPicker::Flat);
    // systemColor(5) is Window Background, stored as a system code so it follows the palette's
    // Base role.
    back->setColor(tintwell::systemColor(5));
    auto* plain = new tintwell::ColorPicker;
    plain->setObjectName(QStringLiteral("cpPlain"));
    plain->setAccessibleName(QStringLiteral("Highlight colour"));
    // With the default, custom, more-colours and system-button items all switched off, the label
    // describes this picker as cells only.
    plain->setShowDefault(false);
    plain->setShowCustomColors(false);
    plain->setShowMoreColors(false);
    plain->setShowSysColorButton(false);
    // 0x00FFFF has full red and full green and no blue.
    plain->setColor(0x00FFFF);
    auto* textLabel = new QLabel(QStringLiteral("&Text:"));
    // setBuddy lets each label's & mnemonic move focus to its picker.
    textLabel->setBuddy(text);
    auto* backLabel = new QLabel(QStringLiteral("&Background:"));
    backLabel->setBuddy(back);
    auto* plainLabel = new QLabel(QStringLiteral("&Highlight (cells only):"));
    plainLabel->setBuddy(plain);
    form->addRow(textLabel, text);
    form->addRow(backLabel, back);
    form->addRow(plainLabel, plain);
    auto* chosen = new QLabel;
    form->addRow(QStringLiteral("Last chosen:"), chosen);
    const bool reporting = parser.isSet(report);
    // Each handler captures its own picker, so the label shows whichever picker was clicked last.
    for (tintwell::ColorPicker* picker : {text, back, plain})
        QObject::connect(picker, &tintwell::ColorPicker::Click, chosen, [chosen, picker, reporting] {
            chosen->setText(tintwell::describeColor(picker->Color()));
            if (reporting) {
                // %08X prints the raw code, so a system colour shows its flag bit, as in 80000005
                // for the background picker.
                std::printf("Click %s %08X\n", qPrintable(picker->objectName()), picker->Color());
                // Output to a pipe is block-buffered, so each line is flushed at once for a reader
                // waiting on it.
                std::fflush(stdout);
            }
        });
    outer->addWidget(colours);

    auto* options = new bordine::Frame;
    options->setCaption(QStringLiteral("Links:"));
    options->setBottomLineVisible(true);
    auto* optionsLayout = new QVBoxLayout(options);
    optionsLayout->addWidget(new QCheckBox(QStringLiteral("&Underline links")));
    auto* link = new linkette::Linkette;
    link->setCaption(QStringLiteral("Visit the project's site"));
    link->setURL(QStringLiteral("https://example.org/"));
    optionsLayout->addWidget(link);
    outer->addWidget(options);
    outer->addStretch();

    // The window is at least 360 pixels wide; its height comes from the layout's hint.
    window.resize(window.sizeHint().expandedTo(QSize(360, 0)));
    window.show();

    if (reporting)
        QTimer::singleShot(500, text, [text] {
            const QPoint at = text->mapToGlobal(QPoint(0, 0));
            std::printf("Picker %s %d %d %d %d\n", qPrintable(text->objectName()), at.x(), at.y(),
                        text->width(), text->height());
            std::fflush(stdout);
        });
    if (parser.isSet(openPalette))
        QTimer::singleShot(400, text, [text] { text->openPalette(); });
    if (parser.isSet(screenshot)) {
        const QString file = parser.value(screenshot);
        // The 1200 ms delay comes after the palette opening at 400 ms, so the grab can include the
        // open palette.
        QTimer::singleShot(1200, &app, [file] {
            QScreen* screen = QGuiApplication::primaryScreen();
            // grabWindow(0) captures the whole screen; a missing screen or a failed save makes the
            // exit code 1.
            const bool saved = screen && screen->grabWindow(0).save(file);
            if (QWidget* popup = QApplication::activePopupWidget())
                popup->close();
            QCoreApplication::exit(saved ? 0 : 1);
        });
    }
    return app.exec();
}
