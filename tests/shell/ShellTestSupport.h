#pragma once
// Helpers for the shell's window tests.
#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <functional>

namespace qbtest {

// Runs act on the modal window named name as soon as it is up (modal windows block the test's own code).
inline void OnModal(const QString& name, std::function<void(QWidget*)> act) {
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, name, act] {
        QWidget* w = QApplication::activeModalWidget();
        if (!w || w->objectName() != name || !w->isVisible())
            return;
        timer->stop();
        timer->deleteLater();
        act(w);
    });
    timer->start();
}

} // namespace qbtest
