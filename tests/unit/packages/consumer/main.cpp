#include <Linkette.h>
#include <QApplication>
#include <bordine/Frame.h>
#ifdef WITH_TINTWELL
#include <tintwell/ColorPicker.h>
#endif

// Builds one of each control from the installed packages; it runs only if every library loads.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    bordine::Frame frame;
    frame.setCaption(QStringLiteral("Links:"));
    frame.setBottomLineVisible(true);
    auto* link = new linkette::Linkette(&frame);
    link->setURL(QStringLiteral("https://folionix.example/"));
#ifdef WITH_TINTWELL
    auto* picker = new tintwell::ColorPicker(&frame);
    (void)picker;
#endif
    frame.resize(frame.sizeHint());
    return frame.Caption() == QStringLiteral("Links:") && frame.BottomLineVisible() ? 0 : 1;
}
