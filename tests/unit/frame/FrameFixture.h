#pragma once

#include <Frame.h>

#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>

namespace bordine::test {

// Colours no antialiased black-on-grey text can produce, so a pixel of them is a rule's.
inline const QColor kWindow(0xc0, 0xc0, 0xc0);
inline const QColor kDark(0x20, 0x60, 0xa0);
inline const QColor kLight(0xf0, 0xe0, 0x10);

constexpr int kTwips = Frame::TwipsPerPixel;

// A shown window hosting one frame with a fixed font and palette.
class FrameFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        host = std::make_unique<QWidget>();
        host->setFont(QFont(QStringLiteral("DejaVu Sans"), 10));
        QPalette colours = host->palette();
        colours.setColor(QPalette::Window, kWindow);
        colours.setColor(QPalette::WindowText, Qt::black);
        colours.setColor(QPalette::Dark, kDark);
        colours.setColor(QPalette::Light, kLight);
        host->setPalette(colours);
        host->setAutoFillBackground(true);
        host->resize(400, 200);
        frame = new Frame(host.get());
        frame->setGeometry(10, 10, 240, 120);
        host->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(host.get()));
    }

    void TearDown() override { host.reset(); }

    QLabel* title() const { return frame->findChild<QLabel*>(QStringLiteral("Title")); }
    // Where the top rule must start for the caption as it is now sized.
    int ruleStartAfterTitle() const { return 50 + title()->width() * kTwips + 100; }
    int ruleYForTitle() const { return title()->height() * kTwips / 2 - 10; }

    std::unique_ptr<QWidget> host;
    Frame* frame = nullptr;
};

} // namespace bordine::test

namespace bordine {

// Readable failures for layout comparisons.
inline void PrintTo(const Frame::Layout& l, std::ostream* out)
{
    *out << "{title " << l.titleLeft << "," << l.titleTop << "; top rule " << l.topRuleStartX << ".."
         << l.topRuleEndX << " at " << l.topRuleGreyY << "/" << l.topRuleWhiteY
         << (l.topRuleVisible ? " shown" : " hidden") << "; bottom rule " << l.bottomRuleStartX << ".."
         << l.bottomRuleEndX << " at " << l.bottomRuleGreyY << "/" << l.bottomRuleWhiteY
         << (l.bottomRuleVisible ? " shown" : " hidden") << "}";
}

} // namespace bordine
