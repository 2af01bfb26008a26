#pragma once

#include "PreferenceDialog.h"

#include <array>

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QLineEdit;
class QRadioButton;

namespace folionix {

class NumberBox;
class RealNumberBox;

// The names of the Windows paper codes 1–68 the lists offer; "" for the codes without one (48, 49
// and anything outside). Code 256 is "Custom".
QString paperSizeName(int code);
// The names of the paper bins 1–12; "" outside.
QString paperBinName(int code);

// The page settings: printer, paper, margins, columns, borders, orientation, quality, spacing,
// duplex, scaling, bin, header and footer with their font, colour mode, pictures of the listed
// files, watermark and cover sheet. Every change goes into the live settings at once; OK saves them,
// Cancel only hides the dialog.
class PageLayoutPreferences : public PreferenceDialog
{
    Q_OBJECT

public:
    explicit PageLayoutPreferences(QWidget* parent = nullptr);

    void ShowOptions();
    void ShowFontsFor(const QString& tokenClass);
    void DeviceChanged() override;
    void SetPaperSize(int code);
    void SetPaperBin(int code);
    void SetPageBorder(int index);
    void ConfigureTabOrder();

protected:
    void FormLoad() override;
    void FormActivate() override;

private:
    QWidget* buildPageLayoutTab();
    QWidget* buildAdvancedTab();
    QWidget* buildHeadersTab();
    QWidget* buildGeneralTab();
    void connectHandlers();

    void measuringSystemClick();
    void duplexClick(int option);
    void includeBitmapsClick();
    void enableBitmapControls(bool enabled);
    void browseBitmapsClick();
    void browseWatermarkClick();
    void browseCoverSheetClick();
    void headerCodeChanged(int index);
    void showOrientationPicture(int orientation);

    // "Page Layout"
    QComboBox* m_borders = nullptr;
    NumberBox* m_columns = nullptr;
    QComboBox* m_measuring = nullptr;
    std::array<RealNumberBox*, 4> m_margins{};
    QComboBox* m_paperSizes = nullptr;
    QButtonGroup* m_orientation = nullptr;
    QLabel* m_orientationPicture = nullptr;
    // "Advanced"
    QButtonGroup* m_quality = nullptr;
    QButtonGroup* m_spacing = nullptr;
    QButtonGroup* m_duplex = nullptr;
    NumberBox* m_scale = nullptr;
    QComboBox* m_paperBins = nullptr;
    // "Headers/Footers": header left, centre, right, footer left, centre, right
    std::array<QComboBox*, 6> m_codes{};
    FontControls m_font;
    // "General"
    QCheckBox* m_includeBitmaps = nullptr;
    QLineEdit* m_bitmapsDirectory = nullptr;
    QPushButton* m_browseBitmaps = nullptr;
    QComboBox* m_bitmapExtension = nullptr;
    QButtonGroup* m_bitmapLocation = nullptr;
    QToolBar* m_alignment = nullptr;
    QLineEdit* m_watermark = nullptr;
    QPushButton* m_browseWatermark = nullptr;
    QLineEdit* m_coverSheet = nullptr;
    QPushButton* m_browseCoverSheet = nullptr;

    // The margin maximum in inches and in centimetres.
    static constexpr double MaxMarginInches = 5;
    static constexpr double MaxMarginCm = 12.7;
};

} // namespace folionix
