#pragma once

#include "ColorPalette.h"
#include "OleColor.h"
#include "tintwell_export.h"

#include <QSettings>
#include <QVariantMap>
#include <QWidget>
#include <functional>

namespace tintwell {

// A small drop-down box showing a colour swatch and an arrow button. A left click opens the colour
// palette below it; the colour chosen there becomes Color, and Click follows, also when the palette
// was cancelled. Space, Return, Alt+Down and F4 open the palette from the keyboard.
//
// Colours are 32-bit host values (0x00BBGGRR, or 0x80000000 + n for system colour n); a system
// colour is kept as its code and painted in the desktop's current colour. Sizes and pointer
// positions reported to the host are in twips, 15 to a logical pixel.
class TINTWELL_EXPORT ColorPicker : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(uint DefaultColor READ DefaultColor WRITE setDefaultColor NOTIFY PropertyChanged)
    Q_PROPERTY(uint Color READ Color WRITE setColor NOTIFY PropertyChanged)
    Q_PROPERTY(cpAppearanceConstants Appearance READ Appearance WRITE setAppearance NOTIFY PropertyChanged)
    Q_PROPERTY(uint BackColor READ BackColor WRITE setBackColor NOTIFY PropertyChanged)
    Q_PROPERTY(bool ShowDefault READ ShowDefault WRITE setShowDefault NOTIFY PropertyChanged)
    Q_PROPERTY(bool ShowCustomColors READ ShowCustomColors WRITE setShowCustomColors NOTIFY PropertyChanged)
    Q_PROPERTY(bool ShowMoreColors READ ShowMoreColors WRITE setShowMoreColors NOTIFY PropertyChanged)
    Q_PROPERTY(QString DefaultCaption READ DefaultCaption WRITE setDefaultCaption NOTIFY PropertyChanged)
    Q_PROPERTY(
        QString MoreColorsCaption READ MoreColorsCaption WRITE setMoreColorsCaption NOTIFY PropertyChanged)
    Q_PROPERTY(
        bool ShowSysColorButton READ ShowSysColorButton WRITE setShowSysColorButton NOTIFY PropertyChanged)
    Q_PROPERTY(bool ShowToolTips READ ShowToolTips WRITE setShowToolTips NOTIFY PropertyChanged)
    Q_PROPERTY(bool Enabled READ Enabled WRITE setEnabled NOTIFY PropertyChanged)

public:
    enum cpAppearanceConstants
    {
        Flat = 1,
        ThreeD = 2
    };
    Q_ENUM(cpAppearanceConstants)

    static constexpr int TwipsPerPixel = 15;
    // A new control is 315 twips high; one made lower grows back to 285.
    static constexpr int DefaultHeightTwips = 315;
    static constexpr int MinimumHeightTwips = 285;
    // The system colour "Application Workspace", the default background.
    static constexpr OleColor DefaultBackColor = SystemColorFlag + 12;

    explicit ColorPicker(QWidget* parent = nullptr);
    ~ColorPicker() override;

    OleColor DefaultColor() const { return m_defaultColor; }
    void setDefaultColor(OleColor color);
    OleColor Color() const { return m_color; }
    void setColor(OleColor color);
    cpAppearanceConstants Appearance() const { return m_appearance; }
    void setAppearance(cpAppearanceConstants appearance);
    OleColor BackColor() const { return m_backColor; }
    void setBackColor(OleColor color);
    bool ShowDefault() const { return m_showDefault; }
    void setShowDefault(bool show);
    bool ShowCustomColors() const { return m_showCustomColors; }
    void setShowCustomColors(bool show);
    bool ShowMoreColors() const { return m_showMoreColors; }
    void setShowMoreColors(bool show);
    QString DefaultCaption() const { return m_defaultCaption; }
    void setDefaultCaption(const QString& caption);
    QString MoreColorsCaption() const { return m_moreColorsCaption; }
    void setMoreColorsCaption(const QString& caption);
    bool ShowSysColorButton() const { return m_showSysColorButton; }
    void setShowSysColorButton(bool show);
    bool ShowToolTips() const { return m_showToolTips; }
    void setShowToolTips(bool show);
    // The control's own enabled state; a disabled picker takes no mouse or keyboard input.
    bool Enabled() const;
    void setEnabled(bool enabled);

    // Writes the stored names ("DefaultColor", "Value", "Appearance", "BackColor", "ShowDefault",
    // "ShowCustomColors", "ShowMoreColors", "DefaultCaption", "MoreColorsCaption",
    // "ShowSysColorButton", "ShowToolTips", "Enabled") of the properties that differ from their
    // defaults; colours as signed 32-bit numbers, the way hosts store them.
    void WriteProperties(QVariantMap& bag) const;
    // Missing or unreadable names take the defaults. Loading is not a write: no PropertyChanged.
    void ReadProperties(const QVariantMap& bag);
    // The same in the current group of a settings file; names at their default are removed.
    void WriteSettings(QSettings& settings) const;
    void ReadSettings(const QSettings& settings);

    // Opens the palette below the control, waits until it closes and takes its colour; Click is
    // the caller's to raise. Does nothing while another palette is open.
    void openPalette();
    bool isPaletteOpen() const;
    bool isPressed() const { return m_pressed; }
    // The drop button, in pixels, as last drawn.
    QRect dropButtonRect() const;

    // Where a palette of paletteSize goes for a control at controlOnScreen: below it, or above it
    // when it would reach past the bottom of the screen; kept inside the screen sideways.
    static QPoint palettePosition(const QRect& controlOnScreen, QSize paletteSize, const QRect& screen);

    // Called with every palette once it is shown, before the picker waits for it. Tests drive the
    // palette from here; an empty function removes the hook.
    using PaletteHook = std::function<void(ColorPalette& palette)>;
    static void setPaletteHook(PaletteHook hook);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void Click();
    void DblClick();
    void KeyDown(short keyCode, short shift);
    void KeyPress(short keyAscii);
    void KeyUp(short keyCode, short shift);
    // X and Y in twips.
    void MouseDown(short button, short shift, float x, float y);
    void MouseMove(short button, short shift, float x, float y);
    void MouseUp(short button, short shift, float x, float y);
    void Resize();
    void PropertyChanged(const QString& name);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void pressAt(QPoint point, Qt::MouseButton button);
    void setPressed(bool pressed);
    void changed(const char* name);
    void updateAccessibleValue();

    OleColor m_defaultColor = 0xFFFFFF;
    OleColor m_color = 0xFFFFFF;
    cpAppearanceConstants m_appearance = ThreeD;
    OleColor m_backColor = DefaultBackColor;
    bool m_showDefault = true;
    bool m_showCustomColors = true;
    bool m_showMoreColors = true;
    QString m_defaultCaption;
    QString m_moreColorsCaption;
    bool m_showSysColorButton = true;
    bool m_showToolTips = true;
    bool m_pressed = false;
    bool m_paletteOpen = false;
};

} // namespace tintwell
