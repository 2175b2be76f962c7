/*
 * Keeps the value only as the line edit's text: value() parses it on each call and setValue()
 * writes it back, so the range applies only when setting, never to typed text.
 */
#include "window/widgets/spin_edit.h"

#include <algorithm>
#include <limits>

#include <QLineEdit>

namespace druvenke {

SpinEdit::SpinEdit(int minimum, int maximum, QWidget* parent)
    : QAbstractSpinBox(parent), minimum_(minimum), maximum_(maximum)
{
    setValue(minimum);
}

int SpinEdit::value() const
{
    bool ok = false;
    const int v = text().trimmed().toInt(&ok);
    return ok ? v : minimum_;
}

void SpinEdit::setValue(int v)
{
    if (minimum_ != maximum_)
        v = std::clamp(v, minimum_, maximum_);
    setText(QString::number(v));
}

void SpinEdit::setText(const QString& text)
{
    lineEdit()->setText(text);
}

void SpinEdit::stepBy(int steps)
{
    // Summing in long long and clamping to int keeps a step at the int limits from overflowing.
    const long long next = static_cast<long long>(value()) + steps;
    setValue(static_cast<int>(std::clamp<long long>(next, std::numeric_limits<int>::min(),
                                                    std::numeric_limits<int>::max())));
}

QAbstractSpinBox::StepEnabled SpinEdit::stepEnabled() const
{
    return StepUpEnabled | StepDownEnabled;
}

}  // namespace druvenke
