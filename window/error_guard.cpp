#include "window/error_guard.h"

#include <exception>

#include <QCoreApplication>
#include <QMessageBox>

#include "conversion/messages/error_texts.h"
#include "window/program_title.h"

namespace druvenke {

void runGuarded(QWidget* owner, const std::function<void()>& handler) noexcept
{
    try {
        handler();
    } catch (const std::exception& error) {
        // A failed photo is named; a failed allocation says "Out of memory", not the
        // library's own name for it.
        showErrorBox(owner, failureMessage(error));
    } catch (...) {
        showErrorBox(owner, "Unknown error");
    }
}

void showErrorBox(QWidget* owner, const std::string& message)
{
    QMessageBox box(QMessageBox::Critical, programTitle(QCoreApplication::applicationFilePath()),
                    QString::fromStdString(errorBoxText(message)), QMessageBox::Ok, owner);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

}  // namespace druvenke
