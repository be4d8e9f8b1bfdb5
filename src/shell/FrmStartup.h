#pragma once
// The splash window shown while start-up runs.
#include <QWidget>

class QLabel;

namespace qb {

class FrmStartup : public QWidget {
    Q_OBJECT
public:
    explicit FrmStartup(QWidget* parent = nullptr);
    QLabel* Image1; // the program's icon
    QLabel* Label1;
    QLabel* Label2;
};

} // namespace qb
