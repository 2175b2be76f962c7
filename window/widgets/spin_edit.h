// A spin edit that holds its value as text: the box width, the box height and the quality.
// Unlike QSpinBox, one whose minimum equals its maximum has no range at all, which is what
// lets the box width and height hold 640 and 480 with both limits 0.
#pragma once

#include <QAbstractSpinBox>

namespace druvenke {

class SpinEdit : public QAbstractSpinBox {
    Q_OBJECT
public:
    SpinEdit(int minimum, int maximum, QWidget* parent = nullptr);

    int minimum() const { return minimum_; }
    int maximum() const { return maximum_; }
    // The whole number written in the text; any other text gives the minimum.
    int value() const;
    // Stores v as text, held within minimum and maximum unless they are equal.
    void setValue(int v);
    // Stores text as it is, as typing would.
    void setText(const QString& text);

    void stepBy(int steps) override;

protected:
    StepEnabled stepEnabled() const override;

private:
    int minimum_;
    int maximum_;
};

}  // namespace druvenke
