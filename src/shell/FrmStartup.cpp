/*
 * Builds the start-up splash: a frameless 420 by 220 pixel window with white text on dark blue. A
 * vertical layout with stretches above and below centres the program's 64-pixel icon, a welcome
 * line and the program's name in large bold type.
 */
#include "shell/FrmStartup.h"

#include "run/ToolFaces.h"

#include <QFont>
#include <QLabel>
#include <QVBoxLayout>

namespace qb {

FrmStartup::FrmStartup(QWidget* parent) : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint) {
    setObjectName("frmStartup");
    setFixedSize(420, 220);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0, 0, 128));
    pal.setColor(QPalette::WindowText, Qt::white);
    setPalette(pal);
    constexpr int kPictureSide = 64;
    Image1 = new QLabel(this);
    Image1->setObjectName("Image1");
    Image1->setPixmap(ProgramIcon().pixmap(kPictureSide, kPictureSide));
    Label1 = new QLabel("Welcome To", this);
    Label1->setObjectName("Label1");
    Label2 = new QLabel("Quillbrook", this);
    Label2->setObjectName("Label2");
    QFont f = Label1->font();
    f.setPointSize(14);
    Label1->setFont(f);
    // The same font object is reused, so Label2 gets 28 points and bold on top of Label1's family.
    f.setPointSize(28);
    f.setBold(true);
    Label2->setFont(f);
    auto* layout = new QVBoxLayout(this);
    layout->addStretch();
    layout->addWidget(Image1, 0, Qt::AlignHCenter);
    layout->addSpacing(6);
    layout->addWidget(Label1, 0, Qt::AlignHCenter);
    layout->addWidget(Label2, 0, Qt::AlignHCenter);
    layout->addStretch();
}

} // namespace qb
