// Finds a window's control by its form name (its objectName); a missing one ends the test run.
#pragma once

#include <QWidget>
#include <QtGlobal>

namespace druvenke::test {

template <typename T = QWidget>
T* control(const QWidget& window, const char* name)
{
    T* found = window.findChild<T*>(QString::fromLatin1(name));
    if (found == nullptr)
        qFatal("no control %s", name);
    return found;
}

}  // namespace druvenke::test
