#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

namespace folionix {

// Sets the tab order and the first focus of a preference dialog's controls: collect them with Add in
// the order the user should meet them, then call SetTabOrder. Lives for one configuration of a dialog.
class TabOrder
{
public:
    TabOrder() = default;
    ~TabOrder();
    TabOrder(const TabOrder&) = delete;
    TabOrder& operator=(const TabOrder&) = delete;

    // Appends control; a null control is kept as a gap that SetTabOrder passes over.
    void Add(QWidget* control);
    void Clear();
    int Count() const { return int(m_controls.size()); }

    // Chains the controls' tab positions in list order and enables each of them. Then the focus:
    // unchecked option buttons are passed over, the first checked one gets it; if any other control
    // comes first, the first control of the list gets it; if only unchecked option buttons are listed,
    // the focus stays where it is. Controls deleted since they were added are passed over; controls
    // of another window are chained among themselves.
    void SetTabOrder();

private:
    QList<QPointer<QWidget>> m_controls;
};

} // namespace folionix
