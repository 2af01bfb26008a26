#pragma once

#include "ColorPalette.h"
#include "ColorPicker.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <gtest/gtest.h>

namespace tintwell::testing {

// Every test starts with the shared palette state a program starts with, and leaves it so.
class PickerFixture : public ::testing::Test
{
protected:
    void SetUp() override { reset(); }
    void TearDown() override { reset(); }

    static void reset()
    {
        CustomColorRing::clear();
        PaletteSettings::shared() = PaletteSettings{};
        ColorPalette::setColorDialogRunner({});
        ColorPicker::setPaletteHook({});
    }

    static QPoint centreOf(const ColorPalette& palette, int item)
    {
        return palette.itemRect(item).center();
    }

    // A pointer move sent to the widget itself. (A test's cursor move goes through the window
    // system, which on the headless platform may hand it to another window and close a popup.)
    static void moveTo(QWidget* widget, QPoint at, Qt::MouseButtons buttons = Qt::NoButton)
    {
        QMouseEvent move(QEvent::MouseMove, QPointF(at), QPointF(widget->mapToGlobal(at)), Qt::NoButton, buttons,
                         Qt::NoModifier);
        QApplication::sendEvent(widget, &move);
    }

    // The pointer moves onto the item, presses and lets go there, as a user's click does.
    static void clickItem(ColorPalette& palette, int item)
    {
        const QPoint at = centreOf(palette, item);
        moveTo(&palette, at);
        QTest::mousePress(&palette, Qt::LeftButton, {}, at);
        QTest::mouseRelease(&palette, Qt::LeftButton, {}, at);
    }

    // A palette loaded from the shared settings and shown, as a picker opens it.
    static std::unique_ptr<ColorPalette> openPalette(const PaletteSettings& settings = PaletteSettings{})
    {
        PaletteSettings::shared() = settings;
        auto palette = std::make_unique<ColorPalette>();
        palette->show();
        return palette;
    }

    // The colour the dialog "returns", in order; an empty optional is a cancel.
    static void answerColorDialogWith(std::vector<std::optional<QColor>> answers)
    {
        auto queue = std::make_shared<std::vector<std::optional<QColor>>>(std::move(answers));
        ColorPalette::setColorDialogRunner([queue](QWidget*) -> std::optional<QColor> {
            if (queue->empty()) {
                ADD_FAILURE() << "the colour dialog was asked once more than expected";
                return std::nullopt;
            }
            std::optional<QColor> answer = queue->front();
            queue->erase(queue->begin());
            return answer;
        });
    }
};

} // namespace tintwell::testing
