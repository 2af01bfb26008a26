#include "TabOrder.h"

#include <QHash>
#include <QRadioButton>

namespace folionix {

TabOrder::~TabOrder()
{
    Clear();
}

void TabOrder::Add(QWidget* control)
{
    m_controls.append(control);
}

void TabOrder::Clear()
{
    m_controls.clear();
}

void TabOrder::SetTabOrder()
{
    // Qt chains only controls of one window; a control of another window is the error of that one
    // control, and the controls around it still follow each other.
    QHash<QWidget*, QWidget*> lastInWindow;
    QWidget* first = nullptr;
    for (const QPointer<QWidget>& control : std::as_const(m_controls)) {
        if (!control)
            continue;
        QWidget*& previous = lastInWindow[control->window()];
        if (previous)
            QWidget::setTabOrder(previous, control);
        previous = control;
        control->setEnabled(true);
        if (!first)
            first = control;
    }

    for (const QPointer<QWidget>& control : std::as_const(m_controls)) {
        if (!control)
            continue;
        const auto* option = qobject_cast<const QRadioButton*>(control.data());
        if (!option) {
            first->setFocus();
            return;
        }
        if (option->isChecked()) {
            control->setFocus();
            return;
        }
    }
}

} // namespace folionix
